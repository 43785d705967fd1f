#!/usr/bin/env bash
# Installs the built package on this machine, starts /usr/bin/kovantis as an
# unprivileged user with a fresh home under an X server of its own, closes it
# as a user would, and checks that its files were made in that user's data
# folder. The package is removed again however the test ends.
#   install_test.sh <kovantis_*.deb> <tests/gui folder>
# Exits 77 (skipped) when not run as root, or when a kovantis package is
# already on the machine: that one is never touched.
set -euo pipefail

if [ "$#" -ne 2 ]; then
  echo "usage: $0 <kovantis_*.deb> <tests/gui folder>" >&2
  exit 2
fi
deb=$(realpath "$1")
gui=$(realpath "$2")
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing a package needs root"
  exit 77
fi

# One install test at a time on this machine, whichever build runs it.
exec 9>/run/lock/kovantis-install-test.lock
flock -w 600 9

# The second letter of the abbreviated status is "n" only for a package that
# is not on the machine in any form (not even its configuration files).
state=$(dpkg-query -W -f='${db:Status-Abbrev}' kovantis 2>/dev/null || true)
if [ -n "$state" ] && [ "${state:1:1}" != "n" ]; then
  echo "SKIP: a kovantis package is already on this machine ($state)"
  exit 77
fi

user_id=65534 # nobody
group_id=65534
apt_options=(-y --no-install-recommends -o DPkg::Lock::Timeout=600)
work=$(mktemp -d "${TMPDIR:-/tmp}/kovantis-install.XXXXXX")
installed=0
xvfb_pid=""
session_pid=""
program_pid=""
bus_pid=""
cleanup() {
  local status=$?
  # The program first: its session then ends with it and takes its bus along.
  if [ -n "$session_pid" ] && kill -0 "$session_pid" 2>/dev/null; then
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 "$session_pid" 2>/dev/null || break
      sleep 0.2
    done
    kill "$session_pid" "$bus_pid" 2>/dev/null || true
    wait "$session_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  if [ "$installed" -eq 1 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get purge "${apt_options[@]}" kovantis >"$work/purge.log" 2>&1 ||
      { cat "$work/purge.log" >&2; dpkg --purge kovantis || true; }
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT INT TERM

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# From here on a half-done install is removed too.
installed=1
if ! DEBIAN_FRONTEND=noninteractive apt-get install "${apt_options[@]}" "$deb" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  fail "the package does not install"
fi
[ -x /usr/bin/kovantis ] || fail "no /usr/bin/kovantis after the install"
[ -f /usr/share/applications/kovantis.desktop ] || fail "no menu entry after the install"

# The user's own folders, and nothing of root's environment.
chmod 755 "$work"
home=$work/home
runtime=$work/runtime
mkdir -m 700 "$home" "$runtime"
chown "$user_id:$group_id" "$home" "$runtime"

exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
read -r -t 20 display <&3 || true
exec 3<&-
[ -n "$display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

# A session bus of the program's own keeps GTK from leaving daemons behind.
setpriv --reuid="$user_id" --regid="$group_id" --clear-groups \
  env -i HOME="$home" PATH=/usr/bin:/bin DISPLAY=":$display" XDG_RUNTIME_DIR="$runtime" NO_AT_BRIDGE=1 \
  dbus-run-session -- /usr/bin/kovantis >"$work/program.log" 2>&1 &
session_pid=$!

# The program's main window, closed as the window manager's close box does.
for _ in $(seq 100); do
  program_pid=$(pgrep -P "$session_pid" -x kovantis || true)
  [ -n "$program_pid" ] && break
  sleep 0.2
done
bus_pid=$(pgrep -P "$session_pid" -x dbus-daemon || true)
[ -n "$program_pid" ] || fail "the program did not start: $(cat "$work/program.log")"
DISPLAY=":$display" PYTHONPATH="$gui:$gui/../support" PYTHONDONTWRITEBYTECODE=1 KOVANTIS_EXE=/usr/bin/kovantis \
  KOVANTIS_APP_DIR="$work" KOVANTIS_RUNTIME_DIR="$runtime" KOVANTIS_SCREENSHOTS="$work" NO_AT_BRIDGE=1 \
  /usr/bin/python3 - "$program_pid" <<'PY' || fail "the main window was not found or not closed: $(cat "$work/program.log")"
import sys
import gui_support as g
g.request_close(g.window_titled(int(sys.argv[1]), g.MAIN_CAPTION, timeout=30))
PY
for _ in $(seq 150); do
  kill -0 "$session_pid" 2>/dev/null || break
  sleep 0.2
done
kill -0 "$session_pid" 2>/dev/null && fail "the program did not end when its window was closed"
program_status=0
wait "$session_pid" || program_status=$?
session_pid=""
[ "$program_status" -eq 0 ] || fail "the program ended with status $program_status: $(cat "$work/program.log")"

# Its files, in the data folder it made, the user's own; none beside the executable.
data=$home/.local/share/Kovantis
[ -d "$data" ] || fail "no $data"
for f in KOVANTIS.bin KOVANTIS.ini; do
  [ -f "$data/$f" ] || fail "no $f in $data"
  [ "$(stat -c %u "$data/$f")" -eq "$user_id" ] || fail "$f is not the user's"
done
[ -s "$data/KOVANTIS.ini" ] || fail "KOVANTIS.ini is empty"
[ "$(stat -c %a "$data")" = 700 ] || fail "$data has mode $(stat -c %a "$data")"
ls /usr/bin/KOVANTIS.* >/dev/null 2>&1 && fail "files beside /usr/bin/kovantis"
echo "files of the installed program:"
ls -la "$data"

# Removed as a user would remove it, and gone.
DEBIAN_FRONTEND=noninteractive apt-get purge "${apt_options[@]}" kovantis >"$work/purge.log" 2>&1 ||
  fail "the package does not remove: $(cat "$work/purge.log")"
installed=0
[ ! -e /usr/bin/kovantis ] || fail "/usr/bin/kovantis is still there after the removal"
echo "installed, started, closed and removed"
