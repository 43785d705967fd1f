"""Under the C locale every window of the program still has its whole title in
WM_NAME, the property older window managers, panels and `xprop WM_NAME` read:
the main window (also after its caption changes), the item dialog, a message
box and the rank history, under a window manager as a user sees them."""
import os
import re
import subprocess
import tempfile

from gui_support import (APP_DIR, MAIN_CAPTION, Failure, FakeEngineProcess, Program, WindowManager, alert_ok,
                         alert_texts, button, check, click, click_on, extents, item_record, key, program_file,
                         request_close, run, shown_of, wait_for, window_titled)

C_LOCALE = {"LANG": "C", "LC_ALL": "C", "LANGUAGE": ""}
HISTORY_CAPTION = "順位の推移"
HISTORY_ENTRY = "順位の推移(H)..."
RUN_ALL_ENTRY = "全項目を実行(K)"
ABOUT_ENTRY = "バージョン情報 molvar(A)..."


def compound_text(raw):
    """Decodes COMPOUND_TEXT as Xlib writes it for a title: ASCII, Latin-1 on
    the right half, and the double-byte sets of JIS X 0208, GB 2312 and KS C 5601."""
    out, i, designation = [], 0, "ascii"
    sets = {b"\x1b(B": "ascii", b"\x1b-A": "latin1", b"\x1b$(B": "jis", b"\x1b$B": "jis", b"\x1b$(A": "gb",
            b"\x1b$A": "gb", b"\x1b$(C": "ksc"}
    prefix = {"jis": b"\x1b$B", "gb": b"\x1b$A", "ksc": b"\x1b$(C"}
    while i < len(raw):
        for esc, name in sets.items():
            if raw.startswith(esc, i):
                designation = name
                i += len(esc)
                break
        else:
            if raw[i] == 0x1b:
                raise AssertionError("unexpected escape in %r" % raw)
            if raw[i] >= 0x80 or designation in ("ascii", "latin1"):
                out.append(bytes([raw[i]]).decode("latin1"))
                i += 1
            else:
                pair = raw[i:i + 2]
                out.append((prefix[designation] + pair + b"\x1b(B").decode("iso2022_jp_2"))
                i += 2
    return "".join(out)


def xprop_wm_name(xid):
    """What `xprop WM_NAME` prints under LANG=C, read back into text; None when the property is missing."""
    env = {"DISPLAY": os.environ["DISPLAY"], **C_LOCALE}
    out = subprocess.run(["xprop", "-id", str(xid), "WM_NAME"], env=env, capture_output=True, check=True).stdout
    m = re.fullmatch(rb'WM_NAME\((STRING|COMPOUND_TEXT|UTF8_STRING)\) = "(.*)"\n', out, re.S)
    if m is None:
        return None
    # xprop writes bytes outside printable ASCII as octal escapes, and " and \ escaped.
    raw = re.sub(rb"\\([0-7]{3}|.)", lambda e: bytes([int(e.group(1), 8)]) if len(e.group(1)) == 3 else e.group(1),
                 m.group(2))
    kind = m.group(1)
    if kind == b"COMPOUND_TEXT":
        return compound_text(raw)
    return raw.decode("utf-8" if kind == b"UTF8_STRING" else "latin1")


def check_title(p, caption):
    xid = window_titled(p.pid, caption)
    wait_for(lambda: xprop_wm_name(xid) == caption, what="WM_NAME of %r" % caption, timeout=5)
    return xid


def context_menu(p, frame):
    """Right-click on the window's surface; a click that went nowhere (the
    window still busy with the message box it just closed) is made again."""
    fx, fy, fw, fh = extents(frame)
    for attempt in range(3):
        click(fx + (50 * fw) // 459, fy + (80 * fh) // 283, button=3)
        try:
            wait_for(lambda: shown_of(p.app(), "menu item", ABOUT_ENTRY), what="the context menu", timeout=8)
            break
        except Failure:
            if attempt == 2:
                raise
            key("Escape")
    return {m.name: m for m in shown_of(p.app(), "menu item")}


def test():
    with WindowManager(), Program(C_LOCALE) as p:
        frame = p.window(MAIN_CAPTION)
        main_xid = check_title(p, MAIN_CAPTION)

        # A message box: 実行 with no item.
        click_on(button(frame, "実行"))
        alert = p.window(roles=("alert",))
        check_title(p, "入力エラー")
        click_on(alert_ok(alert))
        wait_for(lambda: [w.name for w in p.showing_windows()] == [MAIN_CAPTION], what="the message box to close")

        # The item dialog.
        click_on(button(frame, "項目\n新規登録"))
        p.window("新規作成")
        request_close(check_title(p, "新規作成"))
        wait_for(lambda: [w.name for w in p.showing_windows()] == [MAIN_CAPTION], what="the item dialog to close")
        request_close(main_xid)
        check(p.wait_exit() == 0, "exit status")
        p.check_quiet()

    # With an item: the rank history, and the main window's caption while a
    # run of every item shows where it is.
    with open(program_file("KOVANTIS.bin"), "wb") as f:
        f.write(item_record(1, "通販ショップの商品ページ", "kovantis-test.example/shop/", "雑貨 通販"))
    workdir = tempfile.mkdtemp(dir=os.path.dirname(APP_DIR))
    # The engine keeps the run on its first page long enough to read the caption.
    config = {"routes": [{"match": {"host": "search.yahoo.co.jp"}, "delayMs": 20000, "status": 503, "body": "busy"}]}
    with WindowManager(), FakeEngineProcess(workdir, config) as engine, \
            Program({**C_LOCALE, **engine.proxy_env()}) as p:
        frame = p.window(MAIN_CAPTION)
        main_xid = check_title(p, MAIN_CAPTION)

        click_on(context_menu(p, frame)[RUN_ALL_ENTRY])
        running = MAIN_CAPTION + " 1/1 Yahoo! JAPAN"
        wait_for(lambda: xprop_wm_name(main_xid) == running, what="WM_NAME to follow the caption")
        click_on(button(frame, "停止"))
        alert = p.window(roles=("alert",), timeout=30)
        texts = alert_texts(alert)
        check(texts and texts[0] == "検索処理を停止しました（1項目中0項目）。", "the stop message reads %r" % texts)
        click_on(alert_ok(alert))
        wait_for(lambda: xprop_wm_name(main_xid) == MAIN_CAPTION, what="WM_NAME back to the caption")

        click_on(context_menu(p, frame)[HISTORY_ENTRY])
        p.window(HISTORY_CAPTION, roles=("dialog", "frame"))
        check_title(p, HISTORY_CAPTION)
        key("Escape")
        wait_for(lambda: [w.name for w in p.showing_windows()] == [MAIN_CAPTION], what="the history to close")
        request_close(main_xid)
        check(p.wait_exit() == 0, "exit status")
        p.check_quiet()


if __name__ == "__main__":
    run(test)
