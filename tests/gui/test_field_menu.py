"""The text fields' own menu, on a desktop whose language is English: its
entries are the tool's Japanese ones, each does its job, 元に戻す undoes the
last change (and redoes it when chosen again), and a read-only field offers
only to copy and to select."""
import time

import pyatspi

from gui_support import (MAIN_CAPTION, NEW_ITEM_BUTTON, Program, button, check, click_on, descendants, extents,
                         item_fields, key, role, run, screenshot_area, showing, text_of, top_windows, type_text,
                         wait_for)

ENTRIES = ["元に戻す(U)", "-", "切り取り(T)", "コピー(C)", "貼り付け(P)", "削除(D)", "-", "すべて選択(A)"]
COMMANDS = [e for e in ENTRIES if e != "-"]


def menu(p):
    """The open menu as [(entry, enabled)], a separator as "-"; [] when none is open."""
    out = []
    for w in top_windows(p.app()):
        for a in descendants(w):
            if role(a) in ("menu item", "separator") and showing(a):
                out.append(("-" if role(a) == "separator" else a.name, a.getState().contains(pyatspi.STATE_ENABLED)))
    return out


def open_menu(p, field, by_key=False):
    if by_key:
        click_on(field)
        key("Menu")
    else:
        click_on(field, button=3)
    entries = wait_for(lambda: menu(p), what="the field's menu")
    check([e for e, _ in entries] == ENTRIES, "the field's menu reads %r" % [e for e, _ in entries])
    return {e: enabled for e, enabled in entries if e != "-"}


def expect_enabled(p, field, enabled, what):
    states = open_menu(p, field)
    check(states == {c: c in enabled for c in COMMANDS}, "%s: enabled %r" % (what, [c for c in COMMANDS if states[c]]))
    key("Escape")
    wait_for(lambda: not menu(p), what="the menu to close")


def choose(p, field, entry):
    states = open_menu(p, field)
    check(states[entry], "%s is not enabled" % entry)
    item = [a for w in top_windows(p.app()) for a in descendants(w)
            if role(a) == "menu item" and a.name == entry and showing(a)][0]
    click_on(item)
    wait_for(lambda: not menu(p), what="the menu to close")
    time.sleep(0.2)


def expect_text(field, text, what):
    wait_for(lambda: text_of(field) == text, timeout=5, what="%s: the field to read %r (it reads %r)"
             % (what, text, text_of(field)))


def test():
    with Program({"LANG": "en_US.UTF-8", "LANGUAGE": "en"}) as p:
        frame = p.window(MAIN_CAPTION)
        click_on(button(frame, NEW_ITEM_BUTTON))
        dialog = p.window("新規作成")
        fields = item_fields(dialog)
        title, url, number = fields["項目名（ページタイトル）"], fields["検索URL"], fields["管理Ｎｏ．"]

        # Nothing typed, nothing on the clipboard of a new display.
        click_on(title)
        expect_enabled(p, title, set(), "an empty field")

        # Typing a run of characters is one change; undoing twice redoes.
        click_on(title)
        type_text("abc")
        expect_text(title, "abc", "typed")
        expect_enabled(p, title, {"元に戻す(U)", "すべて選択(A)"}, "typed, nothing selected")
        open_menu(p, title)
        shown = [extents(dialog)] + [extents(a) for w in top_windows(p.app()) for a in descendants(w)
                                     if role(a) == "menu item" and showing(a)]
        left, top = min(e[0] for e in shown), min(e[1] for e in shown)
        right, bottom = max(e[0] + e[2] for e in shown), max(e[1] + e[3] for e in shown)
        screenshot_area((left, top, right - left + 8, bottom - top + 8), "field_menu.png")
        key("Escape")
        wait_for(lambda: not menu(p), what="the menu to close")
        choose(p, title, "元に戻す(U)")
        expect_text(title, "", "undone")
        choose(p, title, "元に戻す(U)")
        expect_text(title, "abc", "undone twice")

        # What came back is selected; copy it, and the clipboard has text to paste.
        expect_enabled(p, title, {"元に戻す(U)", "切り取り(T)", "コピー(C)", "削除(D)"}, "redone, all selected")
        choose(p, title, "コピー(C)")
        expect_enabled(p, title, {"元に戻す(U)", "切り取り(T)", "コピー(C)", "貼り付け(P)", "削除(D)"}, "copied")

        # Delete takes the selection away, and comes undone.
        choose(p, title, "削除(D)")
        expect_text(title, "", "deleted")
        choose(p, title, "元に戻す(U)")
        expect_text(title, "abc", "delete undone")

        # Cut here, paste into another field; Ctrl+Z there undoes the paste.
        click_on(title)
        choose(p, title, "すべて選択(A)")
        choose(p, title, "切り取り(T)")
        expect_text(title, "", "cut")
        choose(p, url, "貼り付け(P)")
        expect_text(url, "abc", "pasted")
        click_on(url)
        key("ctrl+z")
        expect_text(url, "", "paste undone with Ctrl+Z")

        # The Menu key opens the same menu.
        open_menu(p, url, by_key=True)
        key("Escape")
        wait_for(lambda: not menu(p), what="the menu to close")

        # A read-only field: only copying and selecting, never a change.
        expect_enabled(p, number, {"すべて選択(A)"}, "read-only, nothing selected")
        click_on(number)
        key("Home", "shift+Right", "shift+Right", "shift+Right")
        expect_enabled(p, number, {"コピー(C)", "すべて選択(A)"}, "read-only, part selected")
        choose(p, number, "コピー(C)")
        choose(p, url, "貼り付け(P)")
        expect_text(url, text_of(number)[:3], "pasted from the read-only field")
        check(text_of(number) == "0000001", "the read-only field changed to %r" % text_of(number))

        click_on(button(dialog, "キャンセル"))
        wait_for(lambda: [w.name for w in p.showing_windows()] == [MAIN_CAPTION], what="the item dialog to close")
        p.check_quiet()


if __name__ == "__main__":
    run(test)
