"""While a run holds the program, the window keeps painting: the progress bar
is seen part-way on the screen (not only in the control's state), and the run
ends with its message. Every result page is answered slowly, so that the run
lasts a few seconds."""
import os
import subprocess
import time

from wine_support import (IDC_PROGRESS, IDC_RUN, SC_CLOSE, SHOTS, WM_SYSCOMMAND, WORK, FakeEngineProcess, check,
                          item_record, new_folder, run, set_proxy)

PAGE_DELAY_MS = 400
TOTAL = 50


def entries():
    return ["www.site%d.example/page%d.html" % (i, i) for i in range(1, TOTAL + 1)]


def engine_config():
    routes = []
    for offset in range(0, TOTAL, 10):
        routes.append({"match": {"host": "search.yahoo.co.jp", "path": "/search", "query": {"b": str(offset + 1)}},
                       "delayMs": PAGE_DELAY_MS,
                       "body": [{"page": {"engine": "yahoo", "query": "abc", "total": TOTAL, "entries": entries(),
                                          "offset": offset, "perPage": 100}}]})
        match = {"host": "www.google.co.jp", "path": "/search"}
        if offset:
            match["query"] = {"start": str(offset)}
        routes.append({"match": match, "delayMs": PAGE_DELAY_MS,
                       "body": [{"page": {"engine": "google", "query": "abc", "total": TOTAL,
                                          "entries": entries(), "offset": offset, "perPage": 10}}]})
    # The first Google page matches no start parameter: it goes last.
    routes.append(routes.pop(1))
    return {"routes": routes}


def bar_fill(shot, rect):
    """The share of the bar's middle row drawn in the selection colour."""
    left, top, right, bottom = rect
    y = (top + bottom) // 2
    row = subprocess.run(["convert", shot, "-crop", "%dx1+%d+%d" % (right - left - 4, left + 2, y), "+repage",
                          "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    pixels = [row[i:i + 3] for i in range(0, len(row), 3)]
    filled = [p for p in pixels if p[2] > p[0] + 60]
    return len(filled) / max(1, len(pixels))


def test(s):
    folder = new_folder()
    with open(os.path.join(folder, "KOVANTIS.bin"), "wb") as f:
        f.write(item_record(1, "対象ページ", "www.target.example", "abc"))
    with open(os.path.join(folder, "KOVANTIS.ini"), "wb") as f:
        f.write("[実行]\r\n方法=0\r\n検索=1\r\n".encode("cp932"))
    with FakeEngineProcess(WORK, engine_config()) as engine:
        set_proxy(engine.port)
        p = s.start(folder)
        main = s.main_window()
        bar = main.rect(IDC_PROGRESS)
        main.click(IDC_RUN)
        shot = os.path.join(WORK, "during.png")
        seen, positions = [], []
        deadline = time.monotonic() + 2 * TOTAL // 10 * PAGE_DELAY_MS / 1000.0 + 10
        while time.monotonic() < deadline and len({f for f in seen if 0.05 < f < 0.95}) < 3:
            subprocess.run(["import", "-window", "root", shot], check=True)
            seen.append(round(bar_fill(shot, bar), 2))
            positions.append(main.progress())
            if 0.05 < seen[-1] < 0.95:
                os.replace(shot, os.path.join(SHOTS, "during_run_wine.png"))
            time.sleep(0.15)
        check(len({f for f in seen if 0.05 < f < 0.95}) >= 2,
              "the progress bar was not seen moving on the screen: %r (positions %r)" % (seen, positions))
        box, caption, text = s.message_box(timeout=60)
        check((caption, text) == ("確認", "検索処理は正常に終了しました。"), "the run ended with %r %r" % (caption, text))
        s.answer(box)
        main.post(WM_SYSCOMMAND, SC_CLOSE)
        check(p.wait_exit() == 0, "exit status after closing")


if __name__ == "__main__":
    run(test)
