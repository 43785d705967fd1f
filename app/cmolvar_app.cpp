#include "app/cmolvar_app.h"

#include "app/cmolvar_dlg.h"
#include "res/dialog_templates.h"

CmolvarApp::CmolvarApp() { platform::SetProgramResources(&res::Resources()); }

BOOL CmolvarApp::InitInstance() {
    CWinApp::InitInstance();
    CmolvarDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // The application ends here, whatever way the dialog ended.
    return FALSE;
}

// The application's routing table: one entry, the help command.
bool CmolvarApp::RouteCommand(UINT id) {
    if (id == ID_HELP) {
        OnHelp();
        return true;
    }
    return false;
}
