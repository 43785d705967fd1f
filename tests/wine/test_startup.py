"""Start-up in an empty folder and shutdown: the main window from its resource,
the About entry of the system menu, the files the program creates beside
itself, the second start refused while the first runs, and what killed writes
left behind removed at the next start."""
import os
import re

from wine_support import (IDC_ITEM_LIST, IDC_PROGRESS, IDC_RUN, IDC_STOP, IDM_ABOUTBOX, IDOK, MAIN_CAPTION, SC_CLOSE,
                          SC_MINIMIZE, WM_SYSCOMMAND, check, new_folder, run, screenshot, wait_for)


def test(s):
    folder = new_folder()
    p = s.start(folder)
    main = s.main_window()
    check(main.caption == MAIN_CAPTION, "caption %r" % main.caption)
    check(main.rows() == 0, "rows in an empty folder")
    check(main.state(IDC_RUN)[:2] == (True, True) and main.state(IDC_STOP)[:2] == (False, True),
          "run enabled, stop disabled: %r %r" % (main.state(IDC_RUN), main.state(IDC_STOP)))
    check(main.text(IDC_RUN) == "実行", "the run button reads %r" % main.text(IDC_RUN))
    check(main.state(IDC_ITEM_LIST)[1] and main.state(IDC_PROGRESS)[1], "list and progress bar shown")
    check(sorted(os.listdir(folder)) == ["KOVANTIS.bin", "kovantis.exe"], "files at start: %r" % os.listdir(folder))
    check(p.read("KOVANTIS.bin") == b"", "a new item file is empty")
    screenshot(MAIN_CAPTION, "main_window_wine.png")

    # The About entry the program appends to the system menu.
    main.post(WM_SYSCOMMAND, IDM_ABOUTBOX)
    about = s.window_captioned("バージョン情報 molvar")
    check("molvar, Version 1.0" in about.texts(), "the About box reads %r" % about.texts())
    about.click(IDOK)
    wait_for(lambda: not about.alive(), what="the About box to close")

    # A second start, from another folder, while the first runs hidden in
    # the tray: the message, and then the first copy's window in front.
    main.post(WM_SYSCOMMAND, SC_MINIMIZE)
    wait_for(lambda: not main.visible()[0], what="the window to hide in the tray")
    second = s.start(new_folder("Second"))
    box, caption, text = s.message_box()
    check((caption, text) == ("二重起動エラー", "Kovantisを既に起動済です。"), "second start: %r %r" % (caption, text))
    check(not main.visible()[0], "the first copy came forward before the message was answered")
    s.answer(box)
    check(second.wait_exit() == 0, "the second copy ends")
    check(sorted(os.listdir(second.folder)) == ["kovantis.exe"], "the second copy wrote %r" % os.listdir(second.folder))
    check(main.alive(), "the first copy still runs")
    wait_for(lambda: main.visible() == (True, False), what="the first copy's window back, not minimised")
    wait_for(lambda: main.foreground(), what="the first copy's window in front")

    main.post(WM_SYSCOMMAND, SC_CLOSE)
    check(p.wait_exit() == 0, "exit status after closing")
    check(sorted(os.listdir(folder)) == ["KOVANTIS.bin", "KOVANTIS.ini", "kovantis.exe"],
          "files after closing: %r" % os.listdir(folder))
    ini = p.read("KOVANTIS.ini")
    # A first start searches to the full depth: its close writes 検索=1.
    check(re.fullmatch("[実行]\r\n方法=0\r\n時=\r\n分=\r\nタスクトレイ=0\r\n検索=1\r\n検索範囲=\r\n[詳細]\r\n項目間隔=5\r\n"
                         "主画面=-?\\d+,-?\\d+,\\d+,\\d+,0\r\n".replace("[", "\\[").replace("]", "\\]"),
                         ini.decode("cp932")),
          "the settings file reads %r" % ini.decode("cp932", "replace"))


    # What killed writes leave: only regular files of the temporary shape go.
    leftovers = {"KOVANTIS.bin.kovantis-tmp-Ab12Cd": True, "20240101_y.csv.kovantis-tmp-ZZ99zz": True,
                 "notes.kovantis-tmp-short": False}
    for name in leftovers:
        with open(p.file(name), "wb") as f:
            f.write(b"partial")
    os.mkdir(p.file("saved.kovantis-tmp-Folder"))
    again = s.start(folder)
    main = s.main_window()
    names = os.listdir(folder)
    check(all((name in names) != removed for name, removed in leftovers.items()) and "saved.kovantis-tmp-Folder" in names,
          "after a start the folder holds %r" % sorted(names))
    main.post(WM_SYSCOMMAND, SC_CLOSE)
    check(again.wait_exit() == 0, "exit status after closing")


if __name__ == "__main__":
    run(test)
