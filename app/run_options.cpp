// Run options and the settings file.
#include "app/cmolvar_dlg.h"

void CmolvarDlg::ReadSetting(const char*, char* dest, std::size_t destSize) {
    if (destSize) dest[0] = '\0';
}
void CmolvarDlg::LoadRunOptions() {}
void CmolvarDlg::SaveRunOptions() {}
void CmolvarDlg::OnManualMode() {}
void CmolvarDlg::OnAutoMode() {}
void CmolvarDlg::OnSearchMax() {}
