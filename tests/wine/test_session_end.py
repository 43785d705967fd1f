"""The end of the session on Windows: 自動 chosen and a time typed, then
WM_QUERYENDSESSION and WM_ENDSESSION as a logout sends them. The program
ends, and the settings file keeps the mode and the time, with the window's
place as a close writes it."""
import os
import time

from wine_support import IDC_SEARCH_MAX, check, new_folder, run, wait_for

IDC_AUTO, IDC_HOUR, IDC_MINUTE = 1005, 1006, 1010
WM_QUERYENDSESSION, WM_ENDSESSION = 0x11, 0x16


def value(text, key):
    for line in text.split("\r\n"):
        if line.startswith(key + "="):
            return line[len(key) + 1:]
    return None


def test(s):
    folder = new_folder()
    ini = os.path.join(folder, "KOVANTIS.ini")
    with open(ini, "wb") as f:
        f.write("[実行]\r\n方法=0\r\n時=9\r\n分=30\r\n".encode("cp932"))
    p = s.start(folder)
    main = s.main_window()
    wait_for(lambda: main.visible()[0], what="the main window")

    def settings():
        with open(ini, "rb") as f:
            return f.read().decode("cp932")

    main.click(IDC_AUTO)
    wait_for(lambda: value(settings(), "方法") == "1", what="the mode in the file")
    main.set_text(IDC_HOUR, "6")
    main.set_text(IDC_MINUTE, "12")
    main.click(IDC_SEARCH_MAX)
    wait_for(lambda: value(settings(), "分") == "12", what="the time in the file")
    check(value(settings(), "主画面") is None, "the window's place was written before the end")

    started = time.monotonic()
    main.post(WM_QUERYENDSESSION)
    main.post(WM_ENDSESSION, 1)
    status = p.wait_exit(timeout=10)
    print("ended in %.2f s with %s" % (time.monotonic() - started, status))
    text = settings()
    for key, expected in (("方法", "1"), ("時", "6"), ("分", "12"), ("検索", "1")):
        check(value(text, key) == expected, "%s reads %r" % (key, value(text, key)))
    check(value(text, "主画面") is not None, "the window's place is missing: %r" % text)


if __name__ == "__main__":
    run(test)
