"""Every control of the main window by keyboard on Windows: Tab, as the
dialog manager moves it, visits every shown, enabled control in reading
order (新規登録, the 手動/自動 pair as one stop at the chosen one, 時, 分, 起動時タスクトレイ, MAX,
検索範囲, 実行, メニュー, 全て削除, the list) and comes round again; in the list Enter
opens the selected row and Delete asks to delete it. The keys are posted to
the control that has the focus, as the keyboard would send them. The
window's hidden buttons are neither shown nor a stop."""
import os
import time

from wine_support import (IDC_DELETE_ALL, IDC_ITEM_LIST, IDC_ITEM_NAME, IDC_NEW_ITEM, IDC_RANGE, IDC_RUN,
                          IDC_SEARCH_MAX, IDCANCEL, SC_CLOSE, WM_KEYDOWN, WM_SYSCOMMAND, check, item_record, new_folder,
                          run, wait_for)

IDC_MANUAL, IDC_AUTO, IDC_HOUR, IDC_MINUTE, IDC_START_IN_TRAY, IDC_MENU = 1004, 1005, 1006, 1010, 1017, 1050
VK_TAB, VK_RETURN, VK_DELETE = 0x09, 0x0D, 0x2E
ITEMS = [("一番目のページ", "www.first.example", "alpha"), ("二番目のページ", "www.second.example", "beta")]


def press(main, vk):
    before = main.focused()
    main.post_to(before, WM_KEYDOWN, vk, 1)
    return before


def test(s):
    folder = new_folder()
    with open(os.path.join(folder, "KOVANTIS.bin"), "wb") as f:
        f.write(b"".join(item_record(i + 1, *item) for i, item in enumerate(ITEMS)))
    with open(os.path.join(folder, "KOVANTIS.ini"), "wb") as f:
        # Today's run counted as done: the slot never starts a run under the keys.
        f.write(("[実行]\r\n方法=1\r\n時=9\r\n分=30\r\n検索=0\r\n検索範囲=20\r\n[詳細]\r\n自動実行日=%s\r\n" %
                 time.strftime("%Y%m%d")).encode("cp932"))
    p = s.start(folder)
    main = s.main_window()
    wait_for(lambda: main.visible()[0] and main.focused() != 0, what="a control with the focus")
    # The window's hidden buttons are no stop, nor anything to see.
    check(not main.state(1)[1] and not main.state(IDCANCEL)[1], "the hidden OK and キャンセル are shown")

    # 自動 is chosen: the pair's stop is 自動.
    cycle = [IDC_NEW_ITEM, IDC_AUTO, IDC_HOUR, IDC_MINUTE, IDC_START_IN_TRAY, IDC_SEARCH_MAX, IDC_RANGE, IDC_RUN,
             IDC_MENU, IDC_DELETE_ALL, IDC_ITEM_LIST]
    for _ in range(len(cycle)):
        if main.focused() == cycle[0]:
            break
        before = press(main, VK_TAB)
        wait_for(lambda: main.focused() != before, what="Tab to move the focus")
    check(main.focused() == cycle[0], "Tab never reached 新規登録 (focus on %d)" % main.focused())
    seen = [main.focused()]
    for _ in range(len(cycle)):
        before = press(main, VK_TAB)
        wait_for(lambda: main.focused() != before, what="Tab to move the focus from %d" % before)
        seen.append(main.focused())
    check(seen == cycle + cycle[:1], "Tab visits %r" % seen)

    # In the list: the second row selected, Enter and Delete on it.
    for _ in range(len(cycle)):
        if main.focused() == IDC_ITEM_LIST:
            break
        before = press(main, VK_TAB)
        wait_for(lambda: main.focused() != before, what="Tab to move the focus from %d" % before)
    check(main.focused() == IDC_ITEM_LIST, "Tab never reached the list")
    main.select(1)
    for vk, caption in ((VK_RETURN, "編集"), (VK_DELETE, "削除")):
        main.post_to(IDC_ITEM_LIST, WM_KEYDOWN, vk, 1)
        dialog = s.window_captioned(caption)
        check(dialog.text(IDC_ITEM_NAME) == ITEMS[1][0], "%s shows %r" % (caption, dialog.text(IDC_ITEM_NAME)))
        dialog.click(IDCANCEL)
        wait_for(lambda: not dialog.alive(), what="the %s dialog to close" % caption)

    main.post(WM_SYSCOMMAND, SC_CLOSE)
    check(p.wait_exit() == 0, "exit status after closing")


if __name__ == "__main__":
    run(test)
