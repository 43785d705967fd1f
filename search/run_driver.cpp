// The Execute and Stop commands and the run.
#include "app/cmolvar_dlg.h"

void CmolvarDlg::OnRun() {}
void CmolvarDlg::OnStop() {}
void CmolvarDlg::OnRunTimer() {}
int CmolvarDlg::RunRankSearch() { return 0; }
