"""The dialog 「検索元の設定」 with a Secret Service in the test's session (the
desktop's keyring daemon, unlocked for the test, keeping its keyrings in the
test's folder): opened from the window's context menu with real mouse events,
SerpApi chosen for Google and a key typed into its hidden field, DataForSEO's
login and password typed too; OK writes [検索元] to the settings file and the
keys to the keyring, where the desktop's own library finds them under the
service's name (DataForSEO's with its login beside it), and into no file of the
program's folder. Opened again, the dialog says a key is set and shows none of it. Then
実行 asks Google through SerpApi (a local fake answering as the service, the
key taken from the keyring) and Yahoo! JAPAN through its result pages: the
row shows both engines' figures and the history says where Google's came
from. Under a window manager, as a user sees it; the screenshot is kept for a
person to look at."""
import json
import os
import subprocess
import time

import gi
import pyatspi

gi.require_version("Secret", "1")
from gi.repository import Gio, GLib, Secret  # noqa: E402

from gui_support import (APP_DIR, MAIN_CAPTION, FakeEngineProcess, Program, WindowManager, alert_ok,  # noqa: E402
                         alert_texts, button, centre, check, click, click_on, descendants, extents, item_record,
                         program_file, request_close, role, run, screenshot, screenshot_area, shown_of, wait_for,
                         window_titled)

SOURCES_CAPTION = "検索元の設定"
SOURCES_ENTRY = "検索元の設定(E)..."
ABOUT_ENTRY = "バージョン情報 molvar(A)..."
KEY = "kv7TestKey0123456789abcdefABCDEF-_serp"
SCHEMA = Secret.Schema.new("io.github.kovantis.ApiKey", Secret.SchemaFlags.NONE,
                           {"service": Secret.SchemaAttributeType.STRING})
LOGIN_SCHEMA = Secret.Schema.new("io.github.kovantis.ApiKey", Secret.SchemaFlags.NONE,
                                 {"service": Secret.SchemaAttributeType.STRING,
                                  "login": Secret.SchemaAttributeType.STRING})
DFS_LOGIN = "owner-site.example"
DFS_PASSWORD = "dfsTestPass0123456789abcdef"


class Keyring:
    """The desktop's keyring daemon on the test's session bus, its login
    keyring created and unlocked with a password of the test's own."""

    def __init__(self, workdir):
        env = dict(os.environ)
        env["XDG_DATA_HOME"] = os.path.join(workdir, "keyring-data")
        env["XDG_RUNTIME_DIR"] = os.environ.get("KOVANTIS_RUNTIME_DIR", env.get("XDG_RUNTIME_DIR", ""))
        self.proc = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                                     env=env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        self.proc.stdin.write(b"kovantis-test")
        self.proc.stdin.close()
        # Asked before the daemon holds its name, the bus would start another one.
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

        def has_name():
            check(self.alive(), "the keyring daemon ended")
            reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "NameHasOwner", GLib.Variant("(s)", ("org.freedesktop.secrets",)),
                                  GLib.VariantType("(b)"), Gio.DBusCallFlags.NONE, -1, None)
            return reply.unpack()[0]
        wait_for(has_name, what="the keyring daemon on the bus")

    def alive(self):
        return self.proc.poll() is None

    @staticmethod
    def lookup(service):
        return Secret.password_lookup_sync(SCHEMA, {"service": service}, None)

    @staticmethod
    def lookup_with_login(service, login):
        return Secret.password_lookup_sync(LOGIN_SCHEMA, {"service": service, "login": login}, None)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.proc.kill()
        self.proc.wait(10)


def context_menu(p, frame):
    """Opens the window's context menu with a right-click on its surface; its entries by name."""
    fx, fy, fw, fh = extents(frame)
    click(fx + (50 * fw) // 459, fy + (80 * fh) // 283, button=3)  # left of Execute, below the item button
    wait_for(lambda: shown_of(p.app(), "menu item", ABOUT_ENTRY), what="the context menu")
    return {m.name: m for m in shown_of(p.app(), "menu item")}


def open_sources(p, frame, picture=None):
    menu = context_menu(p, frame)
    check(SOURCES_ENTRY in menu, "the context menu reads %r" % sorted(menu))
    if picture:
        time.sleep(0.3)
        fx, fy, fw, fh = extents(frame)
        screenshot_area((fx, fy, fw, fh), picture)
    click_on(menu[SOURCES_ENTRY])
    return p.window(SOURCES_CAPTION)


def radios(dialog):
    """The dialog's radio buttons, top to bottom and left to right: (name, accessible)."""
    found = shown_of(dialog, "radio button")
    found.sort(key=lambda r: (centre(r)[1], centre(r)[0]))
    return [(r.name, r) for r in found]


def labels(dialog):
    return [a.name for a in shown_of(dialog, "label")]


def key_fields(dialog):
    """The hidden key fields, top to bottom: SerpApi's, SearchApi's, DataForSEO's password."""
    fields = shown_of(dialog, "password text")
    fields.sort(key=lambda f: centre(f)[1])
    check(len(fields) == 3, "the dialog has %d hidden fields" % len(fields))
    return fields


def type_into(field, text):
    click_on(field)
    wait_for(lambda: field.getState().contains(pyatspi.STATE_FOCUSED), what="the focus in the field")
    subprocess.run(["xdotool", "type", "--delay", "30", text], check=True)
    wait_for(lambda: field.queryText().characterCount == len(text), what="the text to be typed")


def files_holding(folder, needle):
    found = []
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            try:
                with open(path, "rb") as f:
                    if needle in f.read():
                        found.append(path)
            except OSError:
                pass
    return found


def engine_config():
    """Yahoo! JAPAN's result pages, and SerpApi's answers for the test's key only."""
    return {"engines": {"yahoo": {"total": 35, "entries": ["www.a.example/", "www.target.example/x"]}},
            # SerpApi's free account endpoint beside the search, for 接続テスト.
            "routes": [{"match": {"path": "/account.json", "query": {"api_key": KEY}},
                        "headers": {"Content-Type": "application/json"},
                        "body": json.dumps({"plan_searches_left": 5958, "total_searches_left": 6120})}],
            "apis": {"google": {"total": 50, "key": KEY,
                                "entries": ["https://www.b.example/", "https://www.c.example/",
                                            "https://www.target.example/page"]}}}


def test():
    workdir = os.path.dirname(APP_DIR)
    with open(program_file("KOVANTIS.bin"), "wb") as f:
        f.write(item_record(1, "対象ページ", "www.target.example", "abc"))
    with WindowManager(), Keyring(workdir) as keyring, FakeEngineProcess(workdir, engine_config()) as engine:
        serp_url = "http://127.0.0.1:%d/search" % engine.port
        with open(program_file("KOVANTIS.ini"), "wb") as f:
            f.write(("[実行]\r\n方法=0\r\n検索=1\r\n[検索元]\r\nSerpApiURL=%s\r\n" % serp_url).encode("cp932"))
        env = dict(engine.proxy_env(), SERPAPI_API_KEY="", SEARCHAPI_API_KEY="")
        with Program(env) as p:
            frame = p.window(MAIN_CAPTION)
            dialog = open_sources(p, frame, "sources_menu.png")
            rows = radios(dialog)
            check([name for name, _ in rows] == ["標準", "SearchApi", "標準", "SerpApi", "SearchApi", "SearchApi（100件）",
                                                 "DataForSEO"],
                  "the sources read %r" % [name for name, _ in rows])
            before = [name for name, r in rows if r.getState().contains(pyatspi.STATE_CHECKED)]
            check(before == ["標準", "標準"], "at first the checked sources are %r" % before)
            check(labels(dialog).count("設定されていません") == 3, "at first the dialog says %r" % labels(dialog))
            check("APIキーはシステムの秘密情報の保管場所に保存され、ここには表示されません。" in labels(dialog),
                  "with a keyring the dialog says %r" % labels(dialog))
            boxes = shown_of(dialog, "check box")
            check([b.name for b in boxes] == ["順位が見つかったら次のページを取得しない"] * 3,
                  "the check boxes read %r" % [b.name for b in boxes])
            check(all(b.getState().contains(pyatspi.STATE_CHECKED) for b in boxes), "a stop box starts unchecked")
            # One item, MAX, every engine on its result pages: no service is spent.
            check(labels(dialog).count("全項目の実行で最大0回・今月0回") == 3, "at first the dialog says %r" % labels(dialog))

            serp = rows[3][1]
            click_on(serp)
            wait_for(lambda: serp.getState().contains(pyatspi.STATE_CHECKED), what="SerpApi to be checked")
            check(not rows[2][1].getState().contains(pyatspi.STATE_CHECKED), "標準 stays checked for Google")
            # Google through SerpApi: ten pages of the one item.
            wait_for(lambda: "全項目の実行で最大10回・今月0回" in labels(dialog), what="SerpApi's spending line")

            field = key_fields(dialog)[0]
            click_on(field)
            wait_for(lambda: field.getState().contains(pyatspi.STATE_FOCUSED), what="the focus in the key field")
            subprocess.run(["xdotool", "type", "--delay", "30", KEY], check=True)
            wait_for(lambda: field.queryText().characterCount == len(KEY), what="the key to be typed")
            shown = field.queryText().getText(0, -1)
            check(KEY not in shown, "the key field shows the key")
            # DataForSEO's login (the plain field above its 月の上限, the lowest) and its password (the
            # lowest hidden one).
            plain = shown_of(dialog, "text")
            plain.sort(key=lambda f: centre(f)[1])
            type_into(plain[-2], DFS_LOGIN)
            type_into(key_fields(dialog)[2], DFS_PASSWORD)
            check(DFS_PASSWORD not in key_fields(dialog)[2].queryText().getText(0, -1), "the password is shown")
            time.sleep(0.3)
            screenshot(window_titled(p.pid, SOURCES_CAPTION), "sources_dialog_typing.png")
            click_on(button(dialog, "OK"))
            wait_for(lambda: [w.name for w in p.showing_windows()] == [MAIN_CAPTION], what="the dialog to close")

            with open(program_file("KOVANTIS.ini"), "rb") as f:
                ini = f.read().decode("cp932")
            check("[検索元]\r\nSerpApiURL=%s\r\nYahoo=標準\r\nGoogle=SerpApi\r\n"
                  "SearchApiURL=https://www.searchapi.io/api/v1/search\r\n" % serp_url in ini
                  or "[検索元]\r\nYahoo=標準\r\nGoogle=SerpApi\r\nSerpApiURL=%s\r\n"
                  "SearchApiURL=https://www.searchapi.io/api/v1/search\r\n" % serp_url in ini,
                  "the settings file reads %r" % ini)
            # A failure names no key: keys stay out of the test's output too.
            stored = keyring.lookup("SerpApi")
            check(stored == KEY, "the keyring holds %s for SerpApi" % ("nothing" if stored is None else "another key"))
            check(keyring.lookup("SearchApi") is None, "the keyring holds a key for SearchApi")
            # DataForSEO's password is kept with its login beside it.
            check(keyring.lookup_with_login("DataForSEO", DFS_LOGIN) == DFS_PASSWORD,
                  "the keyring holds no password for DataForSEO's login")

            # Opened again: the key is set, and not shown.
            dialog = open_sources(p, frame)
            rows = radios(dialog)
            now = [name for name, r in rows if r.getState().contains(pyatspi.STATE_CHECKED)]
            check(now == ["標準", "SerpApi"], "after OK the checked sources are %r" % now)
            check(labels(dialog).count("設定されています") == 2, "reopened, the dialog says %r" % labels(dialog))
            check(key_fields(dialog)[0].queryText().characterCount == 0, "the key field is not empty")
            time.sleep(0.3)
            screenshot(window_titled(p.pid, SOURCES_CAPTION), "sources_dialog.png")

            # 接続テスト (SerpApi's, the upper one) with the kept key: what the account has left, no search made.
            tests = shown_of(dialog, "push button", "接続テスト")
            tests.sort(key=lambda b: centre(b)[1])
            check(len(tests) == 2, "the dialog has %d connection tests" % len(tests))
            searches = len(engine.requests())
            click_on(tests[0])
            alert = p.window(roles=("alert",), timeout=30)
            texts = alert_texts(alert)
            check("SerpApi：OK（今月の残り 5958回・全体の残り 6120回）" in texts, "接続テスト says %r" % texts)
            time.sleep(0.3)
            screenshot(window_titled(p.pid, "確認"), "connection_test.png")
            click_on(alert_ok(alert))
            wait_for(lambda: SOURCES_CAPTION in [w.name for w in p.showing_windows()] and
                     len([w for w in p.showing_windows()]) == 2, what="the message to close")
            asked = [line for line, _ in engine.requests()[searches:]]
            check(len(asked) == 1 and "/account.json?api_key=" in asked[0] and "engine=" not in asked[0],
                  "接続テスト asked %d requests" % len(asked))
            click_on(button(dialog, "キャンセル"))
            wait_for(lambda: [w.name for w in p.showing_windows()] == [MAIN_CAPTION], what="the dialog to close")

            # A run: Yahoo! JAPAN from its pages, Google from the service with the keyring's key.
            click_on(button(frame, "実行"))
            alert = p.window(roles=("alert",), timeout=60)
            texts = alert_texts(alert)
            check("検索処理は正常に終了しました。" in texts, "the run ended with %r" % texts)
            click_on(alert_ok(alert))
            wait_for(lambda: [w.name for w in p.showing_windows()] == [MAIN_CAPTION], what="the message to close")
            table = [a for a in descendants(frame) if role(a) in ("table", "tree table")][0].queryTable()
            cells = [table.getAccessibleAt(0, c).name for c in range(6, 10)]
            check(cells == ["35", "2", "50", "3"], "the row shows %r" % cells)
            asked = [r for r in engine.request_targets() if "engine=google" in r]
            check(asked and all("api_key=" in r and "start=" in r for r in asked),
                  "SerpApi was asked %d times, not all with a key" % len(asked))
            with open(program_file("KOVANTIS_history.csv"), "rb") as f:
                history = f.read().decode("cp932")
            check("正常（SerpApi）" in history, "the history reads %r" % history)
            time.sleep(0.3)
            screenshot(window_titled(p.pid, MAIN_CAPTION), "after_api_run.png")

            # Closed as a user closes it, the program writes its settings: the
            # key is in none of its files, nor in what it printed.
            request_close(window_titled(p.pid, MAIN_CAPTION))
            check(p.wait_exit() == 0, "the program ended with an error")
            check(files_holding(APP_DIR, KEY.encode()) == [],
                  "files holding the key: %r" % files_holding(APP_DIR, KEY.encode()))
            check(KEY not in p.log(), "the program's output holds the key")
            check(files_holding(APP_DIR, DFS_PASSWORD.encode()) == [], "a file holds DataForSEO's password")
            check(DFS_PASSWORD not in p.log(), "the program's output holds DataForSEO's password")
            p.check_quiet()


if __name__ == "__main__":
    run(test)
