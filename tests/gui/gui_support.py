"""Driving the real program from outside: processes, accessibility, X input.

Run under run_gui_test.sh, which provides the display, the session bus and
an empty program directory (KOVANTIS_APP_DIR) holding a copy of the program.
"""
import ctypes
import ctypes.util
import os
import re
import subprocess
import time

import pyatspi
from outside_checks import FakeEngineProcess, Failure, check, item_record  # noqa: F401 (for the tests)
from outside_checks import wait_for as _wait_for

EXE = os.environ["KOVANTIS_EXE"]
APP_DIR = os.environ["KOVANTIS_APP_DIR"]
RUNTIME_DIR = os.environ["KOVANTIS_RUNTIME_DIR"]
SHOTS = os.environ["KOVANTIS_SCREENSHOTS"]

MAIN_CAPTION = "Kovantis【順位検索】"


def wait_for(probe, timeout=15.0, what="condition", interval=0.1):
    """Polls probe() until it returns something true; returns that. Accessible
    objects come and go with their windows: an exception is a false answer."""
    return _wait_for(probe, timeout, what, interval, tolerate=Exception)


# ---------------------------------------------------------------------------
# The program

class Program:
    """One run of the program in the test's program directory."""

    count = 0

    def __init__(self, extra_env=None):
        Program.count += 1
        self.log_path = os.path.join(os.path.dirname(APP_DIR), "program-%d.log" % Program.count)
        env = dict(os.environ)
        env["XDG_RUNTIME_DIR"] = RUNTIME_DIR
        env.update(extra_env or {})
        self._log = open(self.log_path, "wb")
        self.proc = subprocess.Popen([EXE], cwd=APP_DIR, env=env, stdout=self._log, stderr=subprocess.STDOUT,
                                     stdin=subprocess.DEVNULL)
        self.pid = self.proc.pid

    def alive(self):
        return self.proc.poll() is None

    def wait_exit(self, timeout=15.0):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("program %d did not end" % self.pid)

    def kill(self):
        if self.alive():
            self.proc.kill()
            self.proc.wait(10)

    def log(self):
        self._log.flush()
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def check_quiet(self):
        """Neither GTK nor wx complained while the program ran."""
        log = self.log()
        check("CRITICAL" not in log and "wx assertion" not in log, "the program complained:\n" + log)

    def app(self, timeout=20.0):
        """The program's accessible application."""
        def probe():
            check(self.alive(), "program %d ended early:\n%s" % (Program.count, self.log()))
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                a = desktop.getChildAtIndex(i)
                if a is not None and a.get_process_id() == self.pid:
                    return a
            return None
        return wait_for(probe, timeout, "the program's accessible application")

    def window(self, name=None, roles=("frame", "dialog", "alert"), timeout=20.0):
        """A showing top-level window of the program, by caption."""
        def probe():
            check(self.alive(), "program %d ended early:\n%s" % (Program.count, self.log()))
            for w in top_windows(self.app()):
                if role(w) in roles and showing(w) and (name is None or w.name == name):
                    return w
            return None
        return wait_for(probe, timeout, "window %r" % (name,))

    def showing_windows(self):
        return [w for w in top_windows(self.app()) if showing(w)]

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()
        self._log.close()


def program_file(name):
    return os.path.join(APP_DIR, name)


# ---------------------------------------------------------------------------
# Accessibility

def role(acc):
    return acc.getRoleName()


def showing(acc):
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def top_windows(app):
    return [app.getChildAtIndex(i) for i in range(app.childCount)]


def descendants(acc, max_depth=12):
    """Every accessible below acc, tables' cells left out."""
    out = []
    stack = [(acc, 0)]
    while stack:
        a, depth = stack.pop()
        if a is None or depth > max_depth:
            continue
        if a is not acc:
            out.append(a)
        if role(a) in ("table", "tree table", "table cell", "menu item"):
            if a is not acc:
                continue
        for i in range(a.childCount - 1, -1, -1):
            stack.append((a.getChildAtIndex(i), depth + 1))
    return out


# The window scale the program runs at (GDK_SCALE); accessibility reports
# positions in the toolkit's logical pixels, X in the screen's.
SCALE = int(os.environ.get("GDK_SCALE", "1") or 1)


def extents(acc):
    """(x, y, width, height) of an accessible, in screen pixels."""
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (e.x * SCALE, e.y * SCALE, e.width * SCALE, e.height * SCALE)


def centre(acc):
    x, y, w, h = extents(acc)
    return (x + w // 2, y + h // 2)


def text_of(acc):
    t = acc.queryText()
    return t.getText(0, t.characterCount)


# ---------------------------------------------------------------------------
# X input and windows

def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True, stdout=subprocess.DEVNULL)


def click(x, y, button=1, repeat=1):
    """A real pointer click, as the user would make it."""
    # Not --sync: it waits for a motion that never comes when the pointer is
    # already there.
    xdotool("mousemove", x, y)
    time.sleep(0.1)
    xdotool("click", "--repeat", repeat, "--delay", 80, button)


def click_on(acc, button=1, repeat=1):
    x, y = centre(acc)
    click(x, y, button, repeat)


def drag(x0, y0, x1, y1):
    """A press, a move in steps and a release, as a hand drags."""
    xdotool("mousemove", x0, y0)
    time.sleep(0.1)
    xdotool("mousedown", 1)
    for i in range(1, 6):
        xdotool("mousemove", x0 + (x1 - x0) * i // 5, y0 + (y1 - y0) * i // 5)
        time.sleep(0.05)
    xdotool("mouseup", 1)
    time.sleep(0.3)


def key(*keys):
    xdotool("key", "--delay", 60, *keys)


def type_text(text):
    xdotool("type", "--delay", 60, text)


def x_windows_of(pid):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], capture_output=True, text=True)
    return [int(w) for w in out.stdout.split()]


class _XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessage), ("pad", ctypes.c_long * 24)]


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class X:
    """The few Xlib calls the tests need, straight from libX11."""

    def __init__(self):
        self.lib = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.lib.XOpenDisplay.restype = ctypes.c_void_p
        self.lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.lib.XInternAtom.restype = ctypes.c_ulong
        self.lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.lib.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
            ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        self.lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                        ctypes.POINTER(_XEvent)]
        self.lib.XFlush.argtypes = [ctypes.c_void_p]
        self.lib.XFree.argtypes = [ctypes.c_void_p]
        self.lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.lib.XGetSelectionOwner.restype = ctypes.c_ulong
        self.lib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.lib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.lib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p),
                                        ctypes.POINTER(ctypes.c_uint)]
        self.lib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_XWindowAttributes)]
        self.dpy = self.lib.XOpenDisplay(None)
        check(self.dpy, "cannot open the display")

    def atom(self, name):
        return self.lib.XInternAtom(self.dpy, name.encode(), 0)

    def property_bytes(self, window, name):
        actual_type = ctypes.c_ulong()
        actual_format = ctypes.c_int()
        n_items = ctypes.c_ulong()
        after = ctypes.c_ulong()
        data = ctypes.c_void_p()
        status = self.lib.XGetWindowProperty(self.dpy, window, self.atom(name), 0, 4096, 0, 0,
                                             ctypes.byref(actual_type), ctypes.byref(actual_format),
                                             ctypes.byref(n_items), ctypes.byref(after), ctypes.byref(data))
        if status != 0 or not data.value:
            return None
        try:
            return ctypes.string_at(data.value, n_items.value * actual_format.value // 8)
        finally:
            self.lib.XFree(data)

    def property_longs(self, window, name):
        """A property of format 32 as a list of numbers (Xlib hands them over as C longs)."""
        actual_type = ctypes.c_ulong()
        actual_format = ctypes.c_int()
        n_items = ctypes.c_ulong()
        after = ctypes.c_ulong()
        data = ctypes.c_void_p()
        status = self.lib.XGetWindowProperty(self.dpy, window, self.atom(name), 0, 1 << 24, 0, 0,
                                             ctypes.byref(actual_type), ctypes.byref(actual_format),
                                             ctypes.byref(n_items), ctypes.byref(after), ctypes.byref(data))
        if status != 0 or not data.value:
            return None
        try:
            if actual_format.value != 32:
                return None
            return list((ctypes.c_ulong * n_items.value).from_address(data.value))
        finally:
            self.lib.XFree(data)

    def root(self):
        return self.lib.XDefaultRootWindow(self.dpy)

    def parent(self, window):
        root, parent, children, count = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p(), ctypes.c_uint()
        if not self.lib.XQueryTree(self.dpy, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                                   ctypes.byref(count)):
            return None
        if children.value:
            self.lib.XFree(children)
        return parent.value

    def origin(self, window):
        """Where the window's top-left corner is on the screen."""
        self.lib.XTranslateCoordinates.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.POINTER(ctypes.c_int),
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
        x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        self.lib.XTranslateCoordinates(self.dpy, window, self.root(), 0, 0, ctypes.byref(x), ctypes.byref(y),
                                       ctypes.byref(child))
        return (x.value, y.value)

    def viewable(self, window):
        """Mapped, with every ancestor mapped: on the screen."""
        attributes = _XWindowAttributes()
        if not self.lib.XGetWindowAttributes(self.dpy, window, ctypes.byref(attributes)):
            return False
        return attributes.map_state == 2  # IsViewable

    def wm_state(self, window):
        """ICCCM WM_STATE: 1 normal, 3 iconic, None when withdrawn."""
        values = self.property_longs(window, "WM_STATE")
        return values[0] if values else None

    def net_wm_state(self, window):
        """The names in _NET_WM_STATE."""
        return [self.atom_name(a) for a in self.property_longs(window, "_NET_WM_STATE") or []]

    def atom_name(self, atom):
        self.lib.XGetAtomName.restype = ctypes.c_void_p
        self.lib.XGetAtomName.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        raw = self.lib.XGetAtomName(self.dpy, atom)
        try:
            return ctypes.string_at(raw).decode()
        finally:
            self.lib.XFree(raw)

    def active_window(self):
        values = self.property_longs(self.root(), "_NET_ACTIVE_WINDOW")
        return values[0] if values else None

    def stacking(self):
        """The managed windows, bottom to top."""
        return self.property_longs(self.root(), "_NET_CLIENT_LIST_STACKING") or []

    def request_iconic(self, window):
        """What a pager or a taskbar sends to minimise a window (ICCCM WM_CHANGE_STATE)."""
        ev = _XEvent()
        ev.xclient.type = 33  # ClientMessage
        ev.xclient.window = window
        ev.xclient.message_type = self.atom("WM_CHANGE_STATE")
        ev.xclient.format = 32
        ev.xclient.data[0] = 3  # IconicState
        mask = (1 << 19) | (1 << 20)  # SubstructureNotify | SubstructureRedirect
        self.lib.XSendEvent(self.dpy, self.root(), 0, mask, ctypes.byref(ev))
        self.lib.XFlush(self.dpy)

    def request_maximised(self, window, maximised=True):
        """What a title bar's maximise button asks of the window manager (EWMH _NET_WM_STATE)."""
        ev = _XEvent()
        ev.xclient.type = 33  # ClientMessage
        ev.xclient.window = window
        ev.xclient.message_type = self.atom("_NET_WM_STATE")
        ev.xclient.format = 32
        ev.xclient.data[0] = 1 if maximised else 0  # _NET_WM_STATE_ADD / _REMOVE
        ev.xclient.data[1] = self.atom("_NET_WM_STATE_MAXIMIZED_VERT")
        ev.xclient.data[2] = self.atom("_NET_WM_STATE_MAXIMIZED_HORZ")
        ev.xclient.data[3] = 1  # a normal application
        mask = (1 << 19) | (1 << 20)  # SubstructureNotify | SubstructureRedirect
        self.lib.XSendEvent(self.dpy, self.root(), 0, mask, ctypes.byref(ev))
        self.lib.XFlush(self.dpy)

    def title(self, window):
        """The window's caption as the window manager sees it (_NET_WM_NAME)."""
        raw = self.property_bytes(window, "_NET_WM_NAME")
        return raw.decode("utf-8") if raw is not None else None

    def request_close(self, window):
        """What the window manager sends when the user closes a window."""
        ev = _XEvent()
        ev.xclient.type = 33  # ClientMessage
        ev.xclient.window = window
        ev.xclient.message_type = self.atom("WM_PROTOCOLS")
        ev.xclient.format = 32
        ev.xclient.data[0] = self.atom("WM_DELETE_WINDOW")
        ev.xclient.data[1] = 0  # CurrentTime
        self.lib.XSendEvent(self.dpy, window, 0, 0, ctypes.byref(ev))
        self.lib.XFlush(self.dpy)

    def selection_owner(self, name):
        return self.lib.XGetSelectionOwner(self.dpy, self.atom(name))

    def close(self):
        self.lib.XCloseDisplay(self.dpy)


def window_titled(pid, title, timeout=15.0):
    """The program's mapped X window with that caption."""
    x = X()
    try:
        def probe():
            for w in x_windows_of(pid):
                if x.title(w) == title:
                    return w
            return None
        return wait_for(probe, timeout, "X window titled %r" % title)
    finally:
        x.close()


def title_of(window):
    x = X()
    try:
        return x.title(window)
    finally:
        x.close()


def request_close(window):
    x = X()
    try:
        x.request_close(window)
    finally:
        x.close()


class TrayArea:
    """A notification area on the test's display (trayer), while it lives."""

    def __init__(self):
        self.proc = subprocess.Popen(["trayer", "--edge", "top", "--align", "left", "--widthtype", "request",
                                      "--height", "32", "--SetDockType", "false", "--SetPartialStrut", "false",
                                      "--expand", "false"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        x = X()
        try:
            wait_for(lambda: x.selection_owner("_NET_SYSTEM_TRAY_S0"), what="the tray to start")
        finally:
            x.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.proc.kill()
        self.proc.wait(10)


def tray_icon_of(pid):
    """The program's window that the notification area holds (it speaks XEMBED), or None."""
    x = X()
    try:
        for w in x_windows_of(pid):
            if x.property_longs(w, "_XEMBED_INFO") is not None:
                return w
        return None
    finally:
        x.close()


class WindowManager:
    """A window manager (openbox) on the test's display, while it lives.

    Its title bars begin with the minimise button, so that a test finds the
    button from the frame's edges alone, whatever the theme draws."""

    def __init__(self):
        workdir = os.path.dirname(APP_DIR)
        with open("/etc/xdg/openbox/rc.xml", encoding="utf-8") as f:
            config = f.read()
        config = re.sub(r"<titleLayout>[A-Z]*</titleLayout>", "<titleLayout>ILC</titleLayout>", config)
        path = os.path.join(workdir, "openbox-rc.xml")
        with open(path, "w", encoding="utf-8") as f:
            f.write(config)
        env = dict(os.environ)
        env["XDG_CONFIG_HOME"] = os.path.join(workdir, "config")
        env["XDG_CACHE_HOME"] = os.path.join(workdir, "cache")
        self.proc = subprocess.Popen(["openbox", "--sm-disable", "--config-file", path], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        x = X()
        try:
            # Properties on the root window outlive a window manager that
            # went before; the manager's selection does not.
            wait_for(lambda: x.selection_owner("WM_S0"), what="the window manager")
        finally:
            x.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.proc.kill()
        self.proc.wait(10)


def frame_of(window):
    """The window's origin and the frame the window manager draws round it: (x, y, left, right, top, bottom)."""
    x = X()
    try:
        left, right, top, bottom = x.property_longs(window, "_NET_FRAME_EXTENTS")
        wx, wy = x.origin(window)
    finally:
        x.close()
    return wx, wy, left, right, top, bottom


def iconify_button(window):
    """The centre of the minimise button in the title bar that WindowManager gives the window."""
    wx, wy, left, _, top, _ = frame_of(window)
    # The first button of the bar, about as wide as the bar is high.
    return (wx - left + top // 2, wy - top // 2)


def window_geometry(window):
    """(x, y, width, height) of an X window on the screen."""
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window)], capture_output=True, text=True,
                         check=True).stdout
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))


def screenshot(window, name):
    """Keeps a picture of the window for a person to look at."""
    os.makedirs(SHOTS, exist_ok=True)
    path = os.path.join(SHOTS, name)
    subprocess.run(["import", "-window", str(window), path], check=True)
    return path


def screenshot_area(area, name):
    """Keeps a picture of part of the screen (x, y, width, height), such as a window with its open menu."""
    os.makedirs(SHOTS, exist_ok=True)
    path = os.path.join(SHOTS, name)
    x, y, w, h = area
    subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", path], check=True)
    return path


def run(test):
    """Runs a test function, reporting a failure without a long traceback."""
    try:
        test()
    except Failure as e:
        print("FAIL:", e)
        raise SystemExit(1)
    print("ok")


# ---------------------------------------------------------------------------
# Controls, message boxes and the item dialog

NEW_ITEM_BUTTON = "項目\n新規登録"


def shown_of(acc, kind, name=None):
    """Showing descendants of acc of one role (and name)."""
    return [a for a in descendants(acc) if role(a) == kind and showing(a) and (name is None or a.name == name)]


def button(acc, name):
    found = shown_of(acc, "push button", name)
    check(found, "no button %r" % name)
    return found[0]


def alert_texts(alert):
    return [a.name for a in shown_of(alert, "label")]


def alert_icons(alert):
    """The pictures a message box shows, named in the toolkit's Japanese (エラー, 警告, 情報, 質問)."""
    return [a.name for a in shown_of(alert, "icon")]


def alert_ok(alert):
    """The OK button of a message box (GTK names it with or without its mnemonic)."""
    found = [a for a in shown_of(alert, "push button") if a.name.replace("_", "").upper() == "OK"]
    check(found, "no OK button in the message box: %r" % [a.name for a in shown_of(alert, "push button")])
    return found[0]


def item_table(frame):
    return [a for a in descendants(frame) if role(a) in ("table", "tree table")][0]


def row_cells(table, row, columns):
    t = table.queryTable()
    return [t.getAccessibleAt(row, c).name for c in range(columns)]


ITEM_FIELD_LABELS = ("管理Ｎｏ．", "項目名（ページタイトル）", "検索URL", "キーワード１", "キーワード２", "キーワード３")


def item_fields(dialog):
    """The item dialog's fields, keyed by the label beside each (without its leading ideographic space)."""
    fields = shown_of(dialog, "text")
    out = {}
    for label in shown_of(dialog, "label"):
        name = label.name.lstrip("\u3000")
        if name not in ITEM_FIELD_LABELS:
            continue
        ly = centre(label)[1]
        beside = [f for f in fields if abs(centre(f)[1] - ly) <= extents(f)[3] // 2]
        check(len(beside) == 1, "%d fields beside the label %r" % (len(beside), name))
        out[name] = beside[0]
    check(sorted(out) == sorted(ITEM_FIELD_LABELS), "the item dialog's labels: %r" % sorted(out))
    return out


def enter_text(field, text):
    """Gives the field the focus with a real click, then puts the text in.

    X key events cannot carry Japanese into a program without an input
    method, so the text goes in through the field's accessible editable text,
    as an input method or a screen reader would put it.
    """
    click_on(field)
    wait_for(lambda: field.getState().contains(pyatspi.STATE_FOCUSED), what="the focus in the field")
    check(field.queryEditableText().setTextContents(text), "the field refused its text")
    wait_for(lambda: text_of(field) == text, what="the field to read %r" % text)


def add_item(p, frame, title, url, keyword):
    """Registers a new item through the item dialog, as a user does."""
    click_on(button(frame, NEW_ITEM_BUTTON))
    dialog = p.window("新規作成")
    fields = item_fields(dialog)
    for label, text in (("項目名（ページタイトル）", title), ("検索URL", url), ("キーワード１", keyword)):
        enter_text(fields[label], text)
    click_on(button(dialog, "登録"))
    wait_for(lambda: [w.name for w in p.showing_windows()] == [MAIN_CAPTION], what="the item dialog to close")
