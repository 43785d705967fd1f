// Starts a program once and prints the milliseconds from its exec to the
// first top-level window it maps on the X display. Waits on the server's map
// notification rather than polling, so the measuring costs the measured
// program no processor time.
//   map_timer [--painted] [--usage] <program> [args...]
// --painted waits on past the map for the window's first paint (the server's
// damage report on it), so that what the window shows first is counted too.
// --usage adds two figures: the program's peak resident size in KiB and the
// processor time it used, in milliseconds (both up to the end of the wait).
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr double kLimitMs = 60000;

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Waits for the first event that `done` accepts; a negative number when none
// comes within the time limit.
template <class Done>
double WaitFor(Display* display, double start, Done done) {
    const int fd = ConnectionNumber(display);
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (done(event)) return NowMs() - start;
        }
        const double left = kLimitMs - (NowMs() - start);
        if (left <= 0) return -1;
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, static_cast<int>(left) + 1);
    }
}

// A window may be gone before the damage watch on it is set up; that is no
// reason to stop measuring.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
    bool painted = false, usage = false;
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        if (std::strcmp(argv[first], "--painted") == 0) {
            painted = true;
        } else if (std::strcmp(argv[first], "--usage") == 0) {
            usage = true;
        } else {
            break;
        }
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s [--painted] [--usage] <program> [args...]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "map_timer: cannot open the display\n");
        return 2;
    }
    int damageEvent = 0, damageError = 0;
    if (painted && !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "map_timer: the display has no damage extension\n");
        return 2;
    }
    XSetErrorHandler(&IgnoreXError);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const double start = NowMs();
    const pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        execvp(argv[first], argv + first);
        _exit(127);
    }
    // With --painted, every top-level window is watched for damage from its
    // creation on, so that no paint can slip in before the watch starts.
    Window mapped = 0;
    const double ms = WaitFor(display, start, [&](const XEvent& e) {
        if (painted && e.type == CreateNotify) {
            XDamageCreate(display, e.xcreatewindow.window, XDamageReportNonEmpty);
            return false;
        }
        if (e.type == MapNotify && !e.xmap.override_redirect && mapped == 0) {
            mapped = e.xmap.window;
            return !painted;
        }
        // The toolkit draws a window whole into a buffer and copies it at
        // once, so its first report of damage is the first complete picture.
        if (painted && mapped != 0 && e.type == damageEvent + XDamageNotify)
            return reinterpret_cast<const XDamageNotifyEvent&>(e).drawable == mapped;
        return false;
    });
    kill(child, SIGTERM);
    rusage used{};
    wait4(child, nullptr, 0, &used);
    XCloseDisplay(display);
    if (ms < 0) {
        std::fprintf(stderr, "map_timer: %s showed no window within %.0f s\n", argv[first], kLimitMs / 1000);
        return 1;
    }
    if (usage) {
        const double cpuMs = (used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1000.0 +
                             (used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1000.0;
        std::printf("%.1f %ld %.1f\n", ms, used.ru_maxrss, cpuMs);
    } else {
        std::printf("%.1f\n", ms);
    }
    return 0;
}
