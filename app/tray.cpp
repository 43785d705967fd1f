// Tray icon and hiding.
#include "app/cmolvar_dlg.h"

void CmolvarDlg::FillTrayRecord() {}
void CmolvarDlg::OnSize(UINT, int, int) { Default(); }
void CmolvarDlg::OnMouseMove(UINT, CPoint) { Default(); }
void CmolvarDlg::OnTrayTimer() {}
