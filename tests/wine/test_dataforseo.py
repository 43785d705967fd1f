"""Google asked through DataForSEO (the fake engine answering as its live
organic endpoint), the login and password from the Credential Manager (the
credential's user name and secret): one POST through WinINet with the task as
JSON and Basic authentication, straight to the service on this machine while
the system's proxy (another fake, serving Yahoo! JAPAN's pages) sees none of
it; a hundred results in one answer, the row shows the figure and the rank,
and no file the run wrote holds the password."""
import base64
import json
import os

from wine_support import (IDC_RUN, SC_CLOSE, WM_SYSCOMMAND, WORK, FakeEngineProcess, check, item_record, new_folder,
                          run, set_proxy)

LOGIN = "owner@site.example"
PASSWORD = "wine-dfs-SECRET-5e07"
ENTRIES = ["https://site%d.example/p%d" % (i, i) for i in range(1, 121)]
ENTRIES[63] = "https://www.target.example/top"
ENTRIES.insert(5, {"type": "people_also_ask", "title": "q"})
YAHOO = ["www.y%d.example/" % i for i in range(1, 4)]


def test(s):
    for name in ("DATAFORSEO_LOGIN", "DATAFORSEO_PASSWORD"):
        os.environ.pop(name, None)
    s.driver.call("setcredential", "Kovantis/DataForSEO", PASSWORD.encode().hex(), LOGIN)
    try:
        ask_google_through_dataforseo(s)
    finally:
        s.driver.call("setcredential", "Kovantis/DataForSEO", "-")


def ask_google_through_dataforseo(s):
    pages = {"engines": {"yahoo": {"total": len(YAHOO), "entries": YAHOO}}}
    config = {"dataforseo": {"login": LOGIN, "password": PASSWORD, "total": 4560000, "entries": ENTRIES,
                             "cut": False}}
    with FakeEngineProcess(WORK, config) as engine, FakeEngineProcess(WORK, pages) as proxy:
        set_proxy(proxy.port)
        folder = new_folder()
        with open(folder + "/KOVANTIS.bin", "wb") as f:
            f.write(item_record(1, "対象ページ", "target.example", "abc"))
        with open(folder + "/KOVANTIS.ini", "wb") as f:
            f.write(("[実行]\r\n方法=0\r\n検索=1\r\n[検索元]\r\nYahoo=標準\r\nGoogle=DataForSEO\r\n"
                     "DataForSEOURL=http://127.0.0.1:%d/v3/serp/google/organic/live/advanced\r\n"
                     % engine.port).encode("cp932"))
        p = s.start(folder)
        main = s.main_window()
        main.click(IDC_RUN)
        box, caption, text = s.message_box(timeout=120)
        check((caption, text) == ("確認", "検索処理は正常に終了しました。"), "the run ended with %r %r" % (caption, text))
        s.answer(box)
        cells = main.row(0)
        check(cells[6:] == [str(len(YAHOO)), "-", "4560000", "64"], "after the run the row reads %r" % cells)
        requests = engine.requests()
        bodies = engine.bodies()
        posts = [(line, headers, body) for (line, headers), body in zip(requests, bodies) if line.startswith("POST")]
        check(len(posts) == 1, "DataForSEO was asked %r" % [line for line, _ in requests])
        line, headers, body = posts[0]
        check(line == "POST /v3/serp/google/organic/live/advanced HTTP/1.1", "the request line %r" % line)
        basic = base64.b64encode(("%s:%s" % (LOGIN, PASSWORD)).encode()).decode()
        check(headers.get("Authorization") == "Basic " + basic, "the authorization %r" % headers.get("Authorization"))
        check(headers.get("Content-Type") == "application/json", "the content type %r" % headers.get("Content-Type"))
        task = json.loads(body.decode("utf-8"))
        # 打ち切り on (the default): the crawl stops at the item's host, the service's own way.
        check(task == [{"keyword": "%61%62%63", "location_code": 2392, "language_code": "ja", "device": "desktop",
                        "depth": 100, "stop_crawl_on_match": [{"match_value": "target.example",
                                                                "match_type": "with_subdomains"}],
                        "find_targets_in": ["organic"]}], "the task %r" % task)
        through_proxy = [line for line, _ in proxy.requests()]
        check(through_proxy and all("search.yahoo.co.jp" in line for line in through_proxy),
              "the proxy saw %r" % through_proxy)
        check(all("Authorization" not in headers for _, headers in proxy.requests()),
              "the proxy saw an authorization")
        main.post(WM_SYSCOMMAND, SC_CLOSE)
        check(p.wait_exit() == 0, "exit status after closing")

    result = p.read("%s_g.csv" % next(n[:8] for n in os.listdir(folder) if n.endswith("_g.csv"))).decode("cp932")
    # The crawl stopped with the page of ten that holds the item: 70 places,
    # one of them "people also ask", so 69 results.
    check(result.count("\r\n") == 69, "the result file holds %d lines" % result.count("\r\n"))
    check("\r\n64,www.target.example/top\r\n" in result, "the item's line in %r" % result[:200])
    for name in os.listdir(folder):
        if name.endswith(".exe"):
            continue
        check(PASSWORD.encode() not in p.read(name), "%s holds the password" % name)


if __name__ == "__main__":
    run(test)
