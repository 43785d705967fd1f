// The item commands of the main window.
#include "app/cmolvar_dlg.h"

void CmolvarDlg::OnNewItem() {}
void CmolvarDlg::OnItemListDblClk(NMHDR*, LRESULT* result) { *result = 0; }
void CmolvarDlg::OnItemListRClick(NMHDR*, LRESULT* result) { *result = 0; }
void CmolvarDlg::OnDeleteAll() {}
int CmolvarDlg::ReadSelectedItem() { return -1; }
