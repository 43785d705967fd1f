// The toolkit's end-of-session events reach the main window: the real main
// window on the wx backend, in a program folder given on the command line,
// gets wxEVT_QUERY_END_SESSION and wxEVT_END_SESSION once its loop runs. It
// must end its loop at once, with the settings written as a close writes them
// and the folder's lock let go. tests/gui/test_session_event.py runs it.
//     wx_session_event <program folder>
// clang-format off
#include "platform/wx/wx_backend.h"  // first: it orders the platform's names before wx's
// clang-format on

#include <chrono>
#include <cstdio>
#include <string>

#include "app/cmolvar_dlg.h"
#include "platform/system/executable_path.h"
#include "platform/system/instance_guard.h"
#include "platform/wx/wx_session_end.h"
#include "res/dialog_templates.h"

namespace {

class ProbeApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(ProbeApp);

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: wx_session_event <program folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "wx_session_event: the toolkit did not start\n");
        return 2;
    }
    int status = 0;
    {
        platform::wx::WxBackend backend;
        platform::SetBackend(&backend);
        platform::SetProgramResources(&res::Resources());
        platform::SetExecutablePathForTesting(folder + "kovantis");
        platform::wx::EndWithTheSession(backend);

        bool queried = false;
        wxTheApp->CallAfter([&] {
            wxCloseEvent query(wxEVT_QUERY_END_SESSION);
            wxTheApp->ProcessEvent(query);
            queried = !query.GetVeto();
            wxCloseEvent end(wxEVT_END_SESSION);
            wxTheApp->ProcessEvent(end);
        });
        const auto start = std::chrono::steady_clock::now();
        {
            CmolvarDlg dlg;
            dlg.DoModal();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("ended in %.2f s, query %s\n", seconds, queried ? "allowed" : "vetoed");

        platform::FolderLock* lock = nullptr;
        if (platform::LockFolder(folder.c_str(), "KOVANTIS.lock", &lock) != platform::FolderLockResult::Taken) {
            std::printf("the folder is still locked\n");
            status = 1;
        }
        platform::UnlockFolder(lock);
        if (!queried) status = 1;
        platform::SetBackend(nullptr);
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
