"""The toolkit's end-of-session events under wx (tests/gui/wx_session_event.cpp):
the main window, started in automatic mode with a time, ends at once on
wxEVT_END_SESSION; the settings file then holds what a close writes (the
mode and time kept, the wait between items and the window's place added)
and the folder's lock is let go."""
import os
import subprocess

from gui_support import APP_DIR, check, program_file, run

PROBE = os.path.join(os.path.dirname(os.environ["KOVANTIS_SCREENSHOTS"]), "wx_session_event")


def test():
    with open(program_file("KOVANTIS.ini"), "wb") as f:
        f.write("[実行]\r\n方法=1\r\n時=6\r\n分=12\r\n".encode("cp932"))
    done = subprocess.run([PROBE, APP_DIR], capture_output=True, timeout=60)
    out = done.stdout.decode("utf-8", "replace")
    print(out + done.stderr.decode("utf-8", "replace"))
    check(done.returncode == 0, "the probe ended with %d" % done.returncode)
    seconds = float(out.split("ended in ")[1].split(" s")[0])
    check(seconds <= 2.0, "the window took %.2f s to end" % seconds)
    with open(program_file("KOVANTIS.ini"), "rb") as f:
        text = f.read().decode("cp932")
    lines = text.split("\r\n")
    check(lines[:7] == ["[実行]", "方法=1", "時=6", "分=12", "タスクトレイ=0", "検索=0", "検索範囲="],
          "the run options read %r" % lines[:7])
    check(lines[7:9] == ["[詳細]", "項目間隔=5"] and lines[9].startswith("主画面="),
          "the details read %r" % lines[7:])


if __name__ == "__main__":
    run(test)
