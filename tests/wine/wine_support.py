"""Driving the Windows program under Wine from outside, through the test driver
(kovantis_driver.exe) in the same prefix.

Run under run_wine_tests.sh, which provides the display, the tray, the Wine
prefix with its persistent server, and a work directory for program folders.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import traceback

from outside_checks import FakeEngineProcess, Failure, check, item_record, sjis, wait_for  # noqa: F401 (for the tests)

WINE = os.environ["KOVANTIS_WINE"]
EXE = os.environ["KOVANTIS_WIN_EXE"]
DRIVER = os.environ["KOVANTIS_WIN_DRIVER"]
WORK = os.environ["KOVANTIS_WINE_WORK"]
SHOTS = os.environ["KOVANTIS_SCREENSHOTS"]

MAIN_CAPTION = "Kovantis【順位検索】"
INTERNET_SETTINGS = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings"

# Control ids of the program's dialogs (res/resource.h).
IDOK, IDCANCEL = 1, 2
IDC_RUN, IDC_NEW_ITEM, IDC_DELETE_ALL, IDC_STOP, IDC_ITEM_LIST = 1000, 1001, 1003, 1007, 1008
IDC_RANGE, IDC_SEARCH_MAX, IDC_PROGRESS = 1013, 1018, 1019
IDC_ITEM_NUMBER, IDC_ITEM_NAME, IDC_ITEM_URL, IDC_KEYWORD1, IDC_KEYWORD2, IDC_KEYWORD3 = 1010, 1011, 1012, 1013, 1014, 1015
IDM_ABOUTBOX = 0x10
# Window messages and system commands the tests post.
WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSCOMMAND, WM_MOUSEMOVE = 0x100, 0x101, 0x102, 0x112, 0x200
VK_RETURN, VK_ESCAPE = 0x0D, 0x1B
WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP = 0x201, 0x202, 0x203, 0x204, 0x205
SC_MINIMIZE, SC_CLOSE = 0xF020, 0xF060


def set_proxy(port):
    """The system's proxy setting, which WinINet takes (None: no proxy)."""
    def reg(name, kind, value):
        subprocess.run([WINE, "reg", "add", INTERNET_SETTINGS, "/v", name, "/t", kind, "/d", value, "/f"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    reg("ProxyEnable", "REG_DWORD", "1" if port else "0")
    reg("ProxyServer", "REG_SZ", "127.0.0.1:%d" % port if port else "")


def unused_port():
    import socket
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def new_folder(name="Kovantis", exe="kovantis.exe"):
    """An empty program folder holding a copy of the program named `exe`."""
    folder = os.path.join(tempfile.mkdtemp(dir=WORK), name)
    os.makedirs(folder)
    shutil.copy(EXE, os.path.join(folder, exe))
    return folder


class Driver:
    """The test driver: one line out, one line back."""

    def __init__(self):
        # Wine's own messages (WINEDEBUG) go to a file: a pipe nobody reads would stall the process.
        self.log = open(os.path.join(WORK, "driver.log"), "ab")
        self.proc = subprocess.Popen([WINE, DRIVER], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.log)

    def call(self, *words):
        self.proc.stdin.write((" ".join(str(w) for w in words) + "\n").encode("ascii"))
        self.proc.stdin.flush()
        answer = self.proc.stdout.readline().decode("ascii").strip()
        check(answer.startswith("ok"), "driver: %s -> %r" % (" ".join(map(str, words)), answer))
        return answer[3:]

    def try_call(self, *words):
        try:
            return self.call(*words)
        except Failure:
            return None

    def close(self):
        try:
            self.proc.stdin.write(b"quit\n")
            self.proc.stdin.flush()
            self.proc.wait(10)
        except Exception:
            self.proc.kill()
        self.log.close()


def unhex(text):
    return b"" if text == "-" else bytes.fromhex(text)


class Window:
    def __init__(self, driver, hwnd, flags, caption):
        self.driver, self.hwnd, self.caption = driver, hwnd, caption
        self.has_list, self.has_url, self.has_static = (flags[i] == "1" for i in range(3))

    def __repr__(self):
        return "<%s %s>" % (self.hwnd, self.caption)

    def alive(self):
        return self.driver.try_call("visible", self.hwnd) is not None

    def text(self, control=0):
        return unhex(self.driver.call("text", self.hwnd, control)).decode("cp932")

    def texts(self):
        """The texts of all its controls."""
        return [unhex(t).decode("cp932") for t in self.driver.call("texts", self.hwnd).split()]

    def set_text(self, control, text):
        self.driver.call("settext", self.hwnd, control, sjis(text).hex() or "-")

    def click(self, control):
        self.driver.call("click", self.hwnd, control)

    def state(self, control):
        """(enabled, visible, checked) of a control."""
        s = self.driver.call("state", self.hwnd, control)
        return s[0] == "1", s[1] == "1", int(s[2])

    def read_only(self, control):
        """Whether an edit field takes no typing."""
        return self.driver.call("readonly", self.hwnd, control) == "1"

    def rows(self, control=IDC_ITEM_LIST):
        return int(self.driver.call("rows", self.hwnd, control))

    def cell(self, row, col, control=IDC_ITEM_LIST):
        return unhex(self.driver.call("cell", self.hwnd, control, row, col)).decode("cp932")

    def row(self, row, columns=10):
        return [self.cell(row, c) for c in range(columns)]

    def select(self, row, control=IDC_ITEM_LIST):
        self.driver.call("select", self.hwnd, control, row)

    def mouse(self, row, *messages, control=IDC_ITEM_LIST):
        for m in messages:
            self.driver.call("mouse", self.hwnd, control, row, "%x" % m)

    def heading(self, column, control=IDC_ITEM_LIST):
        """Clicks a list's column heading."""
        self.driver.call("heading", self.hwnd, control, column)

    def post(self, message, wparam=0, lparam=0):
        self.driver.call("post", self.hwnd, "%x" % message, "%x" % wparam, "%x" % lparam)

    def selected(self, control=IDC_ITEM_LIST):
        """The first selected row of a list, or -1."""
        return int(self.driver.call("selected", self.hwnd, control))

    def rect(self, control):
        """(left, top, right, bottom) of a control on the screen."""
        return tuple(int(v) for v in self.driver.call("rect", self.hwnd, control).split())

    def progress(self, control=IDC_PROGRESS):
        return int(self.driver.call("progress", self.hwnd, control))

    def post_to(self, control, message, wparam=0, lparam=0):
        self.driver.call("postto", self.hwnd, control, "%x" % message, "%x" % wparam, "%x" % lparam)

    def visible(self):
        """(shown, iconic)"""
        s = self.driver.call("visible", self.hwnd)
        return s[0] == "1", s[1] == "1"

    def cut_texts(self):
        """The controls of the window whose text does not fit them (ids; a
        list's headings as h<column>, its figures as c<row>.<column>)."""
        return self.driver.call("cut", self.hwnd).split()

    def focused(self):
        """The id of the control that has the keyboard focus, 0 for none."""
        return int(self.driver.call("focused", self.hwnd))

    def foreground(self):
        """Whether it is the window in front, the one the keyboard goes to."""
        return self.driver.call("foreground", self.hwnd) == "1"


class Session:
    """The driver and the program copies of one test."""

    def __init__(self):
        self.driver = Driver()
        self.programs = []

    def windows(self):
        out = []
        for entry in self.driver.call("windows").split():
            hwnd, flags, caption = entry.split(":")
            out.append(Window(self.driver, hwnd, flags, unhex(caption).decode("cp932")))
        return out

    def main_window(self, timeout=20):
        return wait_for(lambda: next((w for w in self.windows() if w.has_list), None), timeout, "the main window")

    def item_dialog(self, timeout=15):
        return wait_for(lambda: next((w for w in self.windows() if w.has_url), None), timeout, "the item dialog")

    def window_captioned(self, caption, timeout=15):
        return wait_for(lambda: next((w for w in self.windows() if w.caption == caption), None), timeout,
                        "a window captioned %r" % caption)

    def message_box(self, timeout=15):
        """A message box: a dialog with static 0xFFFF that is no About box; (window, caption, text)."""
        def probe():
            for w in self.windows():
                if w.has_static and not w.has_list and not w.caption.startswith("バージョン情報"):
                    return w
            return None
        box = wait_for(probe, timeout, "a message box")
        return box, box.caption, box.text(0xFFFF)

    def answer(self, box, button=IDOK):
        box.click(button)
        wait_for(lambda: not box.alive() or not box.visible()[0], what="the message box to close")

    def start(self, folder, exe="kovantis.exe"):
        p = Program(folder, exe)
        self.programs.append(p)
        return p

    def close(self):
        for p in self.programs:
            p.kill()
        self.driver.close()


class Program:
    def __init__(self, folder, exe="kovantis.exe"):
        self.folder = folder
        with open(os.path.join(WORK, "program.log"), "ab") as log:
            self.proc = subprocess.Popen([WINE, os.path.join(folder, exe)], cwd=folder, stdout=log,
                                         stderr=subprocess.STDOUT)

    def file(self, name):
        return os.path.join(self.folder, name)

    def read(self, name):
        with open(self.file(name), "rb") as f:
            return f.read()

    def wait_exit(self, timeout=20):
        return self.proc.wait(timeout)

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(10)


def screenshot(window_caption, name):
    """The window on the root screen, cut out by its X geometry (found by its title)."""
    path = os.path.join(SHOTS, name)
    wid = subprocess.run(["xdotool", "search", "--name", "^" + window_caption + "$"], capture_output=True,
                         text=True).stdout.split()
    if wid:
        subprocess.run(["import", "-window", wid[0], "-frame", path], check=False)
    else:
        subprocess.run(["import", "-window", "root", path], check=False)
    return path


def run(test):
    session = Session()
    try:
        test(session)
    except Exception:
        traceback.print_exc()
        sys.exit(1)
    finally:
        session.close()
