"""The toolkit's own texts are Japanese whatever the desktop's language: the
file chooser of 「項目の読み込み(I)...」 opened under LANG=C, under LC_ALL=C with
LANGUAGE=en, under C.UTF-8 and under a Japanese desktop offers 「キャンセル(_C)」
and 「開く(_O)」, never Cancel and Open; a screenshot of the chooser under
LANG=C is kept."""
import time

from gui_support import (MAIN_CAPTION, Program, WindowManager, check, click, click_on, extents, key, run,
                         screenshot, shown_of, wait_for, window_titled)

IMPORT_ENTRY = "項目の読み込み(I)..."
DESKTOPS = [
    ("LANG=C", {"LANG": "C", "LC_ALL": "", "LC_MESSAGES": "", "LANGUAGE": ""}),
    ("LC_ALL=C", {"LANG": "C", "LC_ALL": "C", "LANGUAGE": "en"}),
    ("LANG=C.UTF-8", {"LANG": "C.UTF-8", "LC_ALL": "", "LANGUAGE": ""}),
    ("Japanese", {"LANG": "ja_JP.UTF-8", "LC_ALL": "", "LANGUAGE": ""}),
]


def chooser_buttons(p):
    frame = p.window(MAIN_CAPTION)
    fx, fy, fw, fh = extents(frame)
    click(fx + (50 * fw) // 459, fy + (80 * fh) // 283, button=3)
    click_on(wait_for(lambda: shown_of(p.app(), "menu item", IMPORT_ENTRY)[0], what="the import entry"))
    chooser = p.window(roles=("file chooser", "dialog"))
    # Accessibility gives a button's label without its mnemonic mark.
    names = wait_for(lambda: [b.name for b in shown_of(chooser, "push button") if b.name] or None,
                     what="the chooser's buttons")
    return chooser, names


def test():
    with WindowManager():
        for desktop, env in DESKTOPS:
            with Program(env) as p:
                chooser, names = chooser_buttons(p)
                for wanted in ("キャンセル(C)", "開く(O)"):
                    check(wanted in names, "%s: the chooser's buttons are %r, without %r" % (desktop, names, wanted))
                for english in ("Cancel", "Open"):
                    check(english not in names, "%s: the chooser offers %r" % (desktop, english))
                if desktop == "LANG=C":
                    time.sleep(0.5)
                    screenshot(window_titled(p.pid, chooser.name), "file_chooser_lang_c.png")
                key("Escape")
                wait_for(lambda: chooser not in p.showing_windows(), what="the chooser to close")
                p.check_quiet()


if __name__ == "__main__":
    run(test)
