#!/usr/bin/env bash
# The desktop program as a screen reader meets it: on a virtual screen (Xvfb)
# with a private session bus and the accessibility registry (at-spi2-core),
# atspi_walk.py starts the program, reads its tree with pyatspi the way Orca
# does and drives it through the main roads. Usage: atspi-test.sh BUILD_DIR;
# QM_SCREEN (1280x1024) is the virtual screen's size, QM_SCALE (1) the
# program's scale factor; with QM_MAIN_MENU_ONLY set only the main menu is
# checked (and the program left by Exit).
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in Xvfb dbus-run-session /usr/bin/python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || fail "pyatspi is missing (scripts/install-deps.sh installs it)"

work=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" LANG=C.UTF-8
unset QT_QPA_PLATFORM

# A copy of the shipped database (rate table filled in) with one record.
db="$work/kest.mdb"
cp "$build/bin/kest.mdb" "$db"
cat >"$work/case.json" <<'JSON'
{"ssn": "123-45-6789", "first": "Ann", "last": "Lee", "daysPerPayPeriod": "14",
 "payDateLag": "5", "firstPeriodStart": "01/04/2015", "lastPeriodStart": "01/18/2015",
 "interestStopDate": "06/30/2016", "periods": [{"A": "1000", "B": "1500"}, {"A": "1000", "B": "1600"}]}
JSON
"$build/bin/quillmark-cli" --db "$db" compute "$work/case.json" >/dev/null || fail "the test record was not stored"

# A display of its own: Xvfb picks a free number and tells it on fd 3. It
# does not reset when its last client leaves (-noreset): a client that
# connects and leaves at start (as the accessibility bus launcher may, to set
# its address on the root window) would otherwise reset it, and a program
# connecting during the reset is refused ("could not connect to display").
export QM_SCREEN="${QM_SCREEN:-1280x1024}" QM_SCALE="${QM_SCALE:-1}"
Xvfb -displayfd 3 -screen 0 "${QM_SCREEN}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 3000); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb gave no display number within 5 min (hang guard)"
n=$(head -n1 "$work/display")
export DISPLAY=":$n"
[ -S "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb" 2>/dev/null \
  || fail "Xvfb on $DISPLAY is gone: $(cat "$work/xvfb.log")"

status=0
dbus-run-session -- /usr/bin/python3 "$here/atspi_walk.py" \
  "$build/bin/quillmark" "$build/bin/quillmark-cli" "$db" 2> >(grep -v 'fd limit' >&2) || status=$?
if [ "$status" -ne 0 ]; then
  kill -0 "$xvfb" 2>/dev/null || echo "(Xvfb on $DISPLAY ended during the run: $(cat "$work/xvfb.log"))" >&2
  exit "$status"
fi
