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
blockers=()
cleanup() {
  for b in "${blockers[@]}"; do kill "$b" 2>/dev/null && wait "$b" 2>/dev/null; done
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

# A display of its own: Xvfb picks a free number and tells it on fd 3. The
# abstract socket name space may be shared with other containers on the
# machine: a number whose abstract socket belongs to another server would
# lead the program there (Qt then "could not connect"), so such a number is
# kept blocked by the Xvfb that got it and the next one is taken.
export QM_SCREEN="${QM_SCREEN:-1280x1024}" QM_SCALE="${QM_SCALE:-1}"
# Whether display $1's abstract socket, if any, is one of process $2's.
abstract_ours() {
  local inode
  inode=$(awk -v p="@/tmp/.X11-unix/X$1" '$8 == p { print $7; exit }' /proc/net/unix 2>/dev/null)
  [ -z "$inode" ] && return 0
  ls -l "/proc/$2/fd" 2>/dev/null | grep -q "socket:\[$inode\]"
}
for attempt in $(seq 10); do
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 "${QM_SCREEN}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  for _ in $(seq 3000); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb gave no display number within 5 min (hang guard)"
  n=$(head -n1 "$work/display")
  abstract_ours "$n" "$xvfb" && break
  blockers+=("$xvfb")
  xvfb=""
done
for b in "${blockers[@]}"; do kill "$b" 2>/dev/null && wait "$b" 2>/dev/null; done
blockers=()
[ -n "$xvfb" ] || fail "no display number free of other servers' sockets"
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
