// The program's entry point on Windows: the tool's application object runs
// on the Win32 backend; its main window is one modal dialog.
#include "platform/win32/win32_backend.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    platform::win32::Win32Backend backend;
    platform::SetBackend(&backend);
    if (CWinApp* app = AfxGetApp()) app->InitInstance();
    platform::SetBackend(nullptr);
    return 0;
}
