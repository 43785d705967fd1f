"""A result page larger than the page area (5 MB) is cut at 4,999,999 bytes,
which is no failure: the entries before the cut are counted and written, and
the run ends with the success message (a cut taken for an error would end it
with 「エラー」)."""
import os
import time

from wine_support import (IDC_RUN, SC_CLOSE, WM_SYSCOMMAND, WORK, FakeEngineProcess, check, item_record, new_folder,
                          run, set_proxy)

ENTRIES = ["www.e%d-site.example/p.html" % i for i in range(1, 6)]


def test(s):
    folder = new_folder()
    with open(os.path.join(folder, "KOVANTIS.bin"), "wb") as f:
        f.write(item_record(1, "対象ページ", "www.e3-site.example/p.html", "abc"))
    with open(os.path.join(folder, "KOVANTIS.ini"), "wb") as f:
        f.write("[実行]\r\n方法=0\r\n検索=1\r\n".encode("cp932"))
    page = {"page": {"engine": "yahoo", "query": "abc", "total": len(ENTRIES), "entries": ENTRIES, "offset": 0,
                     "perPage": 100}}
    config = {"engines": {"google": {"total": len(ENTRIES), "entries": ENTRIES}},
              "routes": [{"match": {"host": "search.yahoo.co.jp"},
                          "body": [page, {"repeat": "<!-- padding -->", "size": 6000000}]}]}
    with FakeEngineProcess(WORK, config) as engine:
        set_proxy(engine.port)
        p = s.start(folder)
        main = s.main_window()
        day = time.strftime("%Y%m%d")
        main.click(IDC_RUN)
        box, caption, text = s.message_box(timeout=60)
        check((caption, text) == ("確認", "検索処理は正常に終了しました。"), "the run ended with %r %r" % (caption, text))
        s.answer(box)
        cells = main.row(0)[6:]
        check(cells == ["5", "3", "5", "3"], "totals and ranks: %r" % cells)
        main.post(WM_SYSCOMMAND, SC_CLOSE)
        check(p.wait_exit() == 0, "exit status after closing")
    want = b"".join(b"%d,%s\r\n" % (n + 1, e.encode()) for n, e in enumerate(ENTRIES))
    check(p.read(day + "_y.csv") == want, "the Yahoo! JAPAN file reads %r" % p.read(day + "_y.csv")[:200])


if __name__ == "__main__":
    run(test)
