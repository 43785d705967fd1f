"""One whole run against the fake engine: the window keeps painting while the
run holds the program (the progress bar is seen part-way), the end message
comes, and the item's row shows each engine's total and rank."""
import glob
import os
import subprocess
import tempfile
import time

from gui_support import (MAIN_CAPTION, SHOTS, FakeEngineProcess, Program, check, click_on, descendants, extents,
                         item_record, program_file, request_close, role, run, screenshot, showing, wait_for,
                         window_titled)

PAGE_DELAY_MS = 400
TOTAL = 50
TARGET_RANK = 23


def entries(target_rank=0):
    return ["www.target.example/deep/page.html" if i == target_rank else "www.site%d.example/page%d.html" % (i, i)
            for i in range(1, TOTAL + 1)]


def engine_config():
    """Every result page answered slowly, so that the run lasts a few seconds."""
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
                                          "entries": entries(TARGET_RANK), "offset": offset, "perPage": 10}}]})
    # The first Google page matches no start parameter: it goes last.
    routes.sort(key=lambda r: "query" not in r["match"])
    return {"engines": {}, "routes": routes}


def bar_fill(png, bar):
    """The share of the progress bar's middle line painted in the fill colour."""
    x, y, w, h = bar
    out = subprocess.run(["convert", png, "-crop", "%dx1+%d+%d" % (w - 8, x + 4, y + h // 2), "-depth", "8", "txt:-"],
                         capture_output=True, text=True, check=True).stdout
    filled = total = 0
    for line in out.splitlines()[1:]:
        rgb = line.split("(")[1].split(")")[0].split(",")[:3]
        r, g, b = (float(v) for v in rgb)
        total += 1
        if b > r + 60:  # the theme's blue fill against a grey trough
            filled += 1
    return filled / total if total else 0.0


def test():
    workdir = tempfile.mkdtemp(dir=os.path.dirname(os.environ["KOVANTIS_APP_DIR"]))
    with open(program_file("KOVANTIS.bin"), "wb") as f:
        f.write(item_record(1, "対象ページ", "www.target.example", "abc"))
    with open(program_file("KOVANTIS.ini"), "wb") as f:
        f.write("[実行]\r\n方法=0\r\n検索=1\r\n".encode("cp932"))

    with FakeEngineProcess(workdir, engine_config()) as engine:
        with Program(engine.proxy_env()) as p:
            frame = p.window(MAIN_CAPTION)
            xid = window_titled(p.pid, MAIN_CAPTION)
            controls = [a for a in descendants(frame) if showing(a)]
            bar = [extents(a) for a in controls if role(a) == "progress bar"][0]
            run_button = [a for a in controls if role(a) == "push button" and a.name == "実行"][0]

            click_on(run_button)
            # While the run holds the program, only screenshots: the window
            # must still paint its progress.
            shot = os.path.join(workdir, "during.png")
            seen = []
            deadline = time.monotonic() + 2 * TOTAL // 10 * PAGE_DELAY_MS / 1000.0 + 10
            while time.monotonic() < deadline:
                subprocess.run(["import", "-window", "root", shot], check=True)
                fill = bar_fill(shot, bar)
                seen.append(round(fill, 2))
                if 0.05 < fill < 0.95 and not os.path.exists(os.path.join(workdir, "part.png")):
                    os.replace(shot, os.path.join(workdir, "part.png"))
                if len([s for s in seen if 0.05 < s < 0.95]) >= 3:
                    break
                time.sleep(0.15)
            check(len({s for s in seen if 0.05 < s < 0.95}) >= 2,
                  "the progress bar was not seen moving during the run: %r" % seen)
            fx, fy, fw, fh = extents(frame)
            subprocess.run(["convert", os.path.join(workdir, "part.png"), "-crop", "%dx%d+%d+%d" % (fw, fh, fx, fy),
                            "+repage", os.path.join(SHOTS, "during_run.png")], check=True)

            alert = p.window(roles=("alert",), timeout=60)
            texts = [a.name for a in descendants(alert) if role(a) == "label" and showing(a)]
            check("検索処理は正常に終了しました。" in texts, "the run ended with %r" % texts)
            screenshot(window_titled(p.pid, "確認"), "run_end_message.png")
            click_on([a for a in descendants(alert) if role(a) == "push button" and showing(a)][0])
            wait_for(lambda: [w.name for w in p.showing_windows()] == [MAIN_CAPTION], what="the message to close")
            time.sleep(0.3)
            screenshot(xid, "after_run.png")

            table = [a for a in descendants(frame) if role(a) in ("table", "tree table")][0].queryTable()
            cells = [table.getAccessibleAt(0, c).name for c in range(6, 10)]
            check(cells == [str(TOTAL), "-", str(TOTAL), str(TARGET_RANK)], "the row shows %r" % cells)

            request_close(xid)
            check(p.wait_exit() == 0, "exit status after closing")
            p.check_quiet()

    check(len(glob.glob(program_file("*_y.csv"))) == 1 and len(glob.glob(program_file("*_g.csv"))) == 1,
          "result files: %r" % os.listdir(os.path.dirname(program_file("x"))))


if __name__ == "__main__":
    run(test)
