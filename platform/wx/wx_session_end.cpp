// clang-format off
#include "platform/wx/wx_backend.h"  // first: it orders the platform's names before wx's
// clang-format on

#include "platform/wx/wx_session_end.h"

#include <glib-unix.h>
#include <unistd.h>

#include <csignal>

#include "platform/ui/dialog.h"

namespace platform::wx {

namespace {

// GLib's own signal source: its handler only wakes the main loop, and this
// callback runs there, outside the signal handler.
gboolean OnSignal(gpointer data) {
    auto* backend = static_cast<WxBackend*>(data);
    // After the event under way, as any other input.
    backend->dispatch().Post([backend] { EndSessionNow(*backend); });
    return G_SOURCE_CONTINUE;
}

}  // namespace

void EndSessionNow(WxBackend& backend) {
    static bool ended = false;
    WxWindow* main = backend.MainWindow();
    if (ended || main == nullptr) return;
    ended = true;
    main->Send(WM_QUERYENDSESSION);
    main->Send(WM_ENDSESSION, TRUE);
    // The window's loop ends once the loops inside it have; nothing is left
    // to write, and the session will not wait for a box to be answered.
    if (CDialog::OpenModalLoops() > 1) _exit(0);
}

void EndWithTheSession(WxBackend& backend) {
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) g_unix_signal_add(signal, OnSignal, &backend);
    if (wxTheApp == nullptr) return;
    wxTheApp->Bind(wxEVT_QUERY_END_SESSION, [&backend](wxCloseEvent& event) {
        if (WxWindow* main = backend.MainWindow()) main->Send(WM_QUERYENDSESSION);
        event.Skip();
    });
    wxTheApp->Bind(wxEVT_END_SESSION, [&backend](wxCloseEvent&) { EndSessionNow(backend); });
}

}  // namespace platform::wx
