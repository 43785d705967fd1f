// The program's entry point: the wx application runs the tool's application
// object, whose main window is one modal dialog.
// clang-format off
#include "platform/wx/wx_backend.h"  // first: it orders the platform's names before wx's
// clang-format on

#include <cstdio>
#include <memory>

#include "platform/wx/startup_warmup.h"
#include "platform/wx/wx_session_end.h"
#include "platform/wx/wx_window_title.h"

namespace {

class KovantisWxApp : public wxApp {
public:
    bool Initialize(int& argc, wxChar** argv) override {
        platform::wx::SkipGlProbe();
        return wxApp::Initialize(argc, argv);
    }

    bool OnInit() override {
        // The tool takes no command line, so wx's own option parsing is left out.
        platform::wx::StartWarmingUp();
        platform::wx::KeepWmNameOnEveryWindow();
        backend_ = std::make_unique<platform::wx::WxBackend>();
        platform::SetBackend(backend_.get());
        platform::wx::EndWithTheSession(*backend_);
        return true;
    }

    int OnRun() override {
        // The tool's application ends by itself when its main window closes;
        // there is no message loop of the application's own after it.
        if (CWinApp* app = AfxGetApp()) app->InitInstance();
        return 0;
    }

    int OnExit() override {
        backend_.reset();
        platform::SetBackend(nullptr);
        return wxApp::OnExit();
    }

    int FilterEvent(wxEvent& event) override { return backend_ ? backend_->FilterEvent(event) : -1; }

    // A failed check inside wx is reported on the terminal, never as a
    // dialog in front of the user's window.
    void OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                         const wxChar* msg) override {
        std::fprintf(stderr, "wx assertion failed: %s:%d %s: %s %s\n", wxString(file).utf8_str().data(), line,
                     wxString(func).utf8_str().data(), wxString(cond).utf8_str().data(),
                     wxString(msg).utf8_str().data());
    }

private:
    std::unique_ptr<platform::wx::WxBackend> backend_;
};

}  // namespace

wxIMPLEMENT_APP(KovantisWxApp);
