"""The tray round trip: minimising the main window puts the program's icon in
the tray (trayer, where Wine embeds Shell_NotifyIcon's icons) and hides the
window; a double-click on that icon, with the real mouse, brings the window
back and takes the icon away."""
# window manager: none
import re
import subprocess
import time

from wine_support import SC_CLOSE, SC_MINIMIZE, WM_SYSCOMMAND, check, new_folder, run, wait_for


def tray_icons():
    """Screen centres of the icons embedded in trayer's panel."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True, check=True).stdout
    lines = tree.splitlines()
    icons = []
    for i, line in enumerate(lines):
        if '"panel": ("panel" "trayer")' not in line:
            continue
        indent = len(line) - len(line.lstrip())
        for inner in lines[i + 1:]:
            if inner.strip() and len(inner) - len(inner.lstrip()) <= indent:
                break
            m = re.search(r'\("explorer\.exe" "explorer\.exe"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)', inner)
            if m:
                w, h, x, y = map(int, m.groups())
                icons.append((x + w // 2, y + h // 2))
    return icons


def test(s):
    before = tray_icons()
    p = s.start(new_folder())
    main = s.main_window()
    check(main.visible() == (True, False), "the window is shown at start: %r" % (main.visible(),))

    main.post(WM_SYSCOMMAND, SC_MINIMIZE)
    wait_for(lambda: not main.visible()[0], what="the window to hide")
    wait_for(lambda: [i for i in tray_icons() if i not in before], what="the program's icon in the tray")
    # The panel lays its icons out again once the new one is embedded.
    time.sleep(1.5)
    icons = [i for i in tray_icons() if i not in before]
    check(len(icons) == 1, "icons added to the tray: %r" % icons)
    x, y = icons[0]
    subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True)
    time.sleep(0.5)
    subprocess.run(["xdotool", "click", "--repeat", "2", "--delay", "80", "1"], check=True)
    wait_for(lambda: main.visible() == (True, False), what="the window to come back, not minimised")
    wait_for(lambda: [i for i in tray_icons() if i not in before] == [], what="the icon to leave the tray")

    main.post(WM_SYSCOMMAND, SC_CLOSE)
    check(p.wait_exit() == 0, "exit status after closing")


if __name__ == "__main__":
    run(test)
