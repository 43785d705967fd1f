"""The program ended as a session ends it. After 自動 chosen and a time typed,
SIGTERM, SIGHUP and SIGINT each end the program within 2 s and the settings
file keeps the mode and the time, with the window's place as a close writes
it; a kill -9 loses only the window's place, since the mode and a valid time
are written as they change. A run under way ended by SIGTERM leaves the same
history lines and result files as 停止 at the same point."""
import os
import signal
import tempfile
import time

from gui_support import (APP_DIR, MAIN_CAPTION, FakeEngineProcess, Program, WindowManager, alert_ok, button, check,
                         click_on, item_record, key, program_file, run, shown_of, text_of, type_text, wait_for)

SETTINGS = "[実行]\r\n方法=0\r\n時=9\r\n分=30\r\n[詳細]\r\n項目間隔=0\r\n"
TOTAL = 10
STALL_MS = 60000


def settings_text():
    with open(program_file("KOVANTIS.ini"), "rb") as f:
        return f.read().decode("cp932")


def key_value(text, key_name):
    for line in text.split("\r\n"):
        if line.startswith(key_name + "="):
            return line[len(key_name) + 1:]
    return None


def retype(field, text):
    click_on(field)
    key("ctrl+a")
    type_text(text)


def choose_auto_and_type_a_time(p):
    frame = p.window(MAIN_CAPTION)
    click_on(shown_of(frame, "radio button", "自動")[0])
    wait_for(lambda: key_value(settings_text(), "方法") == "1", what="the mode in the file")
    fields = {text_of(f): f for f in shown_of(frame, "text")}
    retype(fields["9"], "6")
    wait_for(lambda: key_value(settings_text(), "時") == "6", what="the hour in the file")
    retype(fields["30"], "12")
    wait_for(lambda: key_value(settings_text(), "分") == "12", what="the minute in the file")


def ends_within(p, seconds):
    started = time.monotonic()
    status = p.wait_exit(timeout=10)
    took = time.monotonic() - started
    print("ended in %.2f s with %s" % (took, status))
    check(took <= seconds, "the program took %.2f s to end" % took)
    return status


def signals_keep_the_settings():
    for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        with open(program_file("KOVANTIS.ini"), "wb") as f:
            f.write(SETTINGS.encode("cp932"))
        with Program() as p:
            choose_auto_and_type_a_time(p)
            os.kill(p.pid, sig)
            check(ends_within(p, 2.0) == 0, "exit status after %s" % sig.name)
            p.check_quiet()
        text = settings_text()
        for name, value in (("方法", "1"), ("時", "6"), ("分", "12")):
            check(key_value(text, name) == value, "after %s %s reads %r" % (sig.name, name, key_value(text, name)))
        check(key_value(text, "主画面") is not None, "after %s the window's place is missing" % sig.name)
        # The lock is let go: the next start is not refused.
        with Program() as again:
            again.window(MAIN_CAPTION)
            os.kill(again.pid, signal.SIGTERM)
            check(ends_within(again, 2.0) == 0, "exit status of the next start")

    with open(program_file("KOVANTIS.ini"), "wb") as f:
        f.write(SETTINGS.encode("cp932"))
    with Program() as p:
        choose_auto_and_type_a_time(p)
        p.kill()
    text = settings_text()
    for name, value in (("方法", "1"), ("時", "6"), ("分", "12")):
        check(key_value(text, name) == value, "after kill -9 %s reads %r" % (name, key_value(text, name)))


def engine_config():
    entries = ["www.site%02d.example/p.html" % i for i in range(1, TOTAL + 1)]
    entries[2] = "www.first.example/index.html"
    return {
        "engines": {"yahoo": {"total": TOTAL, "entries": entries}, "google": {"total": TOTAL, "entries": entries}},
        "routes": [{"match": {"host": "www.google.co.jp"}, "delayMs": STALL_MS,
                    "body": [{"page": {"engine": "google", "query": "alpha", "total": TOTAL, "entries": entries}}]}]}


def clean_folder():
    for name in os.listdir(APP_DIR):
        if name.endswith(".csv"):
            os.remove(program_file(name))


def run_until_google(p, engine):
    frame = p.window(MAIN_CAPTION)
    click_on(button(frame, "実行"))
    wait_for(lambda: any("google" in t or "q=alpha" in t for t in engine.request_targets()), timeout=30,
             what="the Google request")
    time.sleep(0.3)


def what_the_run_left():
    """The result files by name and content, and the history lines without their time."""
    files = {}
    history = []
    for name in sorted(os.listdir(APP_DIR)):
        if name == "KOVANTIS_history.csv":
            with open(program_file(name), "rb") as f:
                history = [line.split(b",", 1)[1] for line in f.read().split(b"\r\n")[1:] if line]
        elif name.endswith(".csv"):
            with open(program_file(name), "rb") as f:
                files[name[8:]] = f.read()  # the day aside
    return files, history


def a_run_ended_by_sigterm_leaves_what_stop_leaves():
    workdir = tempfile.mkdtemp(dir=os.path.dirname(APP_DIR))
    with open(program_file("KOVANTIS.bin"), "wb") as f:
        f.write(item_record(1, "一番目のページ", "www.first.example", "alpha"))
    with open(program_file("KOVANTIS.ini"), "wb") as f:
        f.write("[実行]\r\n方法=0\r\n検索=1\r\n[詳細]\r\n項目間隔=0\r\n".encode("cp932"))
    left = {}
    with FakeEngineProcess(workdir, engine_config()) as engine:
        for how in ("stop", "sigterm"):
            clean_folder()
            with Program(engine.proxy_env()) as p:
                run_until_google(p, engine)
                if how == "stop":
                    click_on(button(p.window(MAIN_CAPTION), "停止"))
                    click_on(alert_ok(p.window(roles=("alert",), timeout=30)))
                    wait_for(lambda: [w.name for w in p.showing_windows()] == [MAIN_CAPTION],
                             what="the stop message to close")
                    os.kill(p.pid, signal.SIGTERM)
                    check(ends_within(p, 2.0) == 0, "exit status after the stop")
                else:
                    os.kill(p.pid, signal.SIGTERM)
                    check(ends_within(p, 2.0) == 0, "exit status after SIGTERM during the run")
                p.check_quiet()
            left[how] = what_the_run_left()
    files, history = left["stop"]
    check("_y.csv" in files and len(files["_y.csv"].split(b"\r\n")) == TOTAL + 1,
          "停止 left no whole Yahoo! JAPAN file: %r" % sorted(files))
    check(len(history) == 1, "停止 left %r in the history" % history)
    check(left["sigterm"] == left["stop"], "SIGTERM left %r, 停止 %r" % (left["sigterm"], left["stop"]))


def test():
    with WindowManager():
        signals_keep_the_settings()
        a_run_ended_by_sigterm_leaves_what_stop_leaves()


if __name__ == "__main__":
    run(test)
