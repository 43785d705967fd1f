"""What the tests that drive a real program from outside share, whatever the
desktop: checks, waiting, item records, the fake search engine as a process,
and the whole run that both desktops' tests make."""
import json
import os
import re
import struct
import subprocess
import tempfile
import time

FAKE_ENGINE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fake_engine", "fake_engine.py")


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(probe, timeout=15.0, what="condition", interval=0.1, tolerate=()):
    """Polls probe() until it returns something true; returns that. Exceptions
    of the `tolerate` kinds count as a false answer (their last one is named if
    the time runs out)."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = probe()
        except Failure:
            raise
        except tolerate as e:
            value, last_error = None, e
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for %s%s" % (what, " (last error: %r)" % last_error if last_error else ""))
        time.sleep(interval)


def sjis(text):
    return text.encode("cp932")


def item_record(number, title, url, keyword1, keyword2="", keyword3="", in_use=1):
    """One 1472-byte record of the item file, as the program writes a new item."""
    def field(text):
        raw = text.encode("cp932")
        return raw + b"\0" * (256 - len(raw))
    return (struct.pack("<ii", in_use, number) + b"\0" * 120 + field(title) + field(url) + field(keyword1) +
            field(keyword2) + field(keyword3) + struct.pack("<ii", 0, 0) + b"\0" * 56)


class FakeEngineProcess:
    """The fake search engine (tests/fake_engine) answering as configured, in a
    folder of its own under `workdir`."""

    def __init__(self, workdir, config):
        workdir = tempfile.mkdtemp(dir=workdir)
        config_path = os.path.join(workdir, "engine.json")
        with open(config_path, "w") as f:
            json.dump(config, f)
        port_file = os.path.join(workdir, "engine.port")
        self.log_path = os.path.join(workdir, "engine.log")
        self.proc = subprocess.Popen(["/usr/bin/python3", FAKE_ENGINE, "--port-file", port_file, "--log", self.log_path,
                                      "--config", config_path], stdout=subprocess.DEVNULL)
        self.port = int(wait_for(lambda: os.path.exists(port_file) and open(port_file).read().strip(),
                                 what="the fake engine"))

    def proxy_env(self):
        """The environment that takes a program on this desktop to the engine."""
        return {"http_proxy": "http://127.0.0.1:%d" % self.port, "no_proxy": ""}

    def requests(self):
        """Each request: (request line, {header: value}), in the order received."""
        out = []
        with open(self.log_path, encoding="latin-1") as f:
            for line in f:
                if line.startswith("REQUEST "):
                    out.append((line.split(" ", 2)[2].rstrip("\n"), {}))
                elif line.startswith("HEADER ") and out:
                    name, _, value = line[7:].rstrip("\n").partition(": ")
                    out[-1][1][name] = value
        return out

    def bodies(self):
        """The body of each request (b"" for none), in the order received."""
        out = []
        with open(self.log_path, encoding="latin-1") as f:
            for line in f:
                if line.startswith("REQUEST "):
                    out.append(b"")
                elif line.startswith("BODY ") and out:
                    out[-1] = bytes.fromhex(line[5:].strip())
        return out

    def request_targets(self):
        """The absolute URL of every request, in the order received."""
        return [line.split()[1] for line, _ in self.requests()]

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.proc.kill()
        self.proc.wait(10)


# ---------------------------------------------------------------------------
# The whole run: one item, MAX checked, 40 entries on each engine

TITLE = "通販ショップの商品ページ"
URL = "kovantis-test.example/shop/"
KEYWORD = "雑貨 通販"
TOTAL = 40
GOOGLE_RANK = 17

# Distinct hosts, none inside another, so that no entry is a repeat of the one
# before it. Tags, Japanese and a character reference show what reaches the
# result file; Yahoo! JAPAN has the item's site, but not the item's page.
YAHOO_ENTRIES = ["www.y%02d-site.example/p%d.html" % (i, i) for i in range(1, TOTAL + 1)]
YAHOO_ENTRIES[4] = "www.kovantis-test.example/blog/"
YAHOO_ENTRIES[7] = "www.y08-site.example/お知らせ/"
YAHOO_ENTRIES[22] = "www.<b>y23-site</b>.example/<b>雑貨</b>/"
GOOGLE_ENTRIES = ["www.g%02d-site.example/p%d.html" % (i, i) for i in range(1, TOTAL + 1)]
GOOGLE_ENTRIES[3] = "www.g04-site.example/会社概要.html"
GOOGLE_ENTRIES[8] = "www.g09-site.example/list?a=1&amp;b=2"
GOOGLE_ENTRIES[GOOGLE_RANK - 1] = "www.<b>kovantis-test</b>.example/shop/item.html"


def expected_csv(entries):
    return b"".join(b"%d," % (n + 1) + re.sub("<[^>]*>", "", e).encode("cp932") + b"\r\n"
                    for n, e in enumerate(entries))


def expected_targets(port=""):
    """The absolute URLs the run asks for, in order; `port` (":80") as the
    client writes it into a request through a proxy."""
    words = "".join("%%%02X" % b for b in KEYWORD.encode("utf-8"))
    yahoo = ["http://search.yahoo.co.jp%s/search?p=%s&b=%d&n=100" % (port, words, offset + 1)
             for offset in (0, 10, 20, 30)]
    google = ["http://www.google.co.jp%s/search?hl=ja&q=%s" % (port, words)] + [
        "http://www.google.co.jp%s/search?hl=ja&q=%s&start=%d&sa=N" % (port, words, offset) for offset in (10, 20, 30)]
    return yahoo + google
