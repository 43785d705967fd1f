"""Google asked through a search API (the fake engine answering as SerpApi),
Yahoo! JAPAN through its result pages, the key from the Credential Manager
(no environment variable set):
the request carries the documented parameters and the key, the row shows the
figure and the rank, the end message says the run went well, the history says
where the figure came from, and no file the run wrote holds the key."""
import os

from wine_support import (IDC_RUN, SC_CLOSE, WM_SYSCOMMAND, WORK, FakeEngineProcess, check, item_record, new_folder,
                          run, set_proxy)

KEY = "wine-SECRET-91c3d7"
LINKS = ["https://www.site%d.example/p%d" % (i, i) for i in range(1, 16)]
LINKS[11] = "https://www.target.example/top"
YAHOO = ["www.y%d.example/" % i for i in range(1, 4)]


def test(s):
    os.environ.pop("SERPAPI_API_KEY", None)
    s.driver.call("setcredential", "Kovantis/SerpApi", KEY.encode().hex())
    try:
        ask_google_through_serpapi(s)
    finally:
        s.driver.call("setcredential", "Kovantis/SerpApi", "-")


def ask_google_through_serpapi(s):
    config = {"engines": {"yahoo": {"total": len(YAHOO), "entries": YAHOO}},
              "apis": {"google": {"total": len(LINKS), "entries": LINKS, "key": KEY}}}
    with FakeEngineProcess(WORK, config) as engine:
        set_proxy(engine.port)
        folder = new_folder()
        with open(folder + "/KOVANTIS.bin", "wb") as f:
            f.write(item_record(1, "対象ページ", "www.target.example", "abc"))
        with open(folder + "/KOVANTIS.ini", "wb") as f:
            f.write(("[実行]\r\n方法=0\r\n検索=1\r\n[検索元]\r\nYahoo=標準\r\nGoogle=SerpApi\r\n"
                     "SerpApiURL=http://127.0.0.1:%d/search\r\n" % engine.port).encode("cp932"))
        p = s.start(folder)
        main = s.main_window()
        main.click(IDC_RUN)
        box, caption, text = s.message_box(timeout=120)
        check((caption, text) == ("確認", "検索処理は正常に終了しました。"), "the run ended with %r %r" % (caption, text))
        s.answer(box)
        cells = main.row(0)
        check(cells[6:] == [str(len(YAHOO)), "-", str(len(LINKS)), "12"], "after the run the row reads %r" % cells)
        api = [line for line, _ in engine.requests() if "engine=google" in line]
        check(len(api) == 2, "SerpApi was asked %r" % api)
        for line in api:
            for part in ("q=%61%62%63&", "google_domain=google.co.jp", "gl=jp", "hl=ja", "api_key=" + KEY):
                check(part in line, "%s lacks %s" % (line, part))
        check("start=0&" in api[0] and "start=10&" in api[1], "pages asked: %r" % api)
        main.post(WM_SYSCOMMAND, SC_CLOSE)
        check(p.wait_exit() == 0, "exit status after closing")

    history = p.read("KOVANTIS_history.csv").decode("cp932")
    # Two pages of ten looked at: 調べた件数 20.
    check(",Google,15,12,正常（SerpApi）,20\r\n" in history, "the history reads %r" % history)
    for name in os.listdir(folder):
        if name.endswith(".exe"):
            continue
        check(KEY.encode() not in p.read(name), "%s holds the key" % name)


if __name__ == "__main__":
    run(test)
