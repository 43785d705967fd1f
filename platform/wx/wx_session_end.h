// The end of the session on the desktop: SIGTERM (a logout, a shutdown, a
// service manager), SIGHUP (the terminal or the X session gone), SIGINT and
// the toolkit's end-of-session events reach the main window as the
// platform's WM_QUERYENDSESSION and WM_ENDSESSION.
#pragma once

namespace platform::wx {

class WxBackend;

// From now on, for as long as `backend` lives.
void EndWithTheSession(WxBackend& backend);

// What a signal or the toolkit's end-of-session event leads to: the main
// window is asked, then told; the process ends if a box or a dialog still
// runs inside the window's loop once everything is written.
void EndSessionNow(WxBackend& backend);

}  // namespace platform::wx
