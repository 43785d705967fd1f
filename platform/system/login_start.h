// Starting the program when the user logs in: an entry in the desktop's
// autostart folder ($XDG_CONFIG_HOME/autostart, ~/.config/autostart when the
// variable is unset or not absolute) on POSIX systems, the value "Kovantis"
// under HKCU\Software\Microsoft\Windows\CurrentVersion\Run on Windows.
#pragma once
#include <string>

namespace platform {

// True when the login start runs `exe` (the running executable's path): on
// POSIX systems, an entry that GLib, which the desktops start autostart
// entries with, loads and would start `exe` from.
bool StartsAtLogin(const std::string& exe);

enum class LoginStartChange {
    Done,
    Refused,  // the system refused; nothing half-written is left behind
    // The desktop could not start the program from where it is (a character
    // its folders' names hold); no entry is left.
    PathNotStartable,
};

// Makes the login start run `exe`, or removes it.
LoginStartChange SetStartAtLogin(const std::string& exe, bool start);

}  // namespace platform
