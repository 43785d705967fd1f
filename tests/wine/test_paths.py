"""A program whose name holds a character whose second byte is the backslash
(表 is 0x95 0x5C in code page 932), in a folder whose name holds one too: the
program's folder is cut at the real separator, so it finds its item file there
and makes no file of its own beside it."""
import os

from outside_checks import item_record
from wine_support import SC_CLOSE, WM_SYSCOMMAND, check, new_folder, run


def test(s):
    folder = new_folder("順位表", exe="順位表.exe")
    with open(os.path.join(folder, "KOVANTIS.bin"), "wb") as f:
        f.write(item_record(1, "一", "http://a.example/", "k1"))
    p = s.start(folder, exe="順位表.exe")
    main = s.main_window()
    check(main.rows() == 1, "rows: %d" % main.rows())
    check(main.cell(0, 1) == "一", "the first row's title: %r" % main.cell(0, 1))
    main.post(WM_SYSCOMMAND, SC_CLOSE)
    check(p.wait_exit() == 0, "exit status after closing")
    check(sorted(os.listdir(folder)) == sorted(["KOVANTIS.bin", "KOVANTIS.ini", "順位表.exe"]),
          "files in the folder: %r" % sorted(os.listdir(folder)))
    check(sorted(os.listdir(os.path.dirname(folder))) == ["順位表"],
          "files beside the folder: %r" % sorted(os.listdir(os.path.dirname(folder))))


if __name__ == "__main__":
    run(test)
