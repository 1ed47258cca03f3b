#!/usr/bin/env bash
# Installs the build into a staging folder (DESTDIR, prefix /usr) and runs the
# installed programs as an ordinary user with an empty home: the user's own
# database is made on first use, a case is computed, its three reports are
# written as PDF files, and the desktop program starts offscreen to its main
# menu and leaves through Exit. Nothing may be left in the working folder and
# the installed files are never written to. Run as root, the user is "nobody";
# otherwise the calling user. With cpack and dpkg-deb at hand, the .deb is
# built too and its contents and dependencies are checked.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
usr="$work/root/usr"
for f in bin/quillmark bin/quillmark-cli share/quillmark/starter.mdb share/quillmark/Kest.rpt \
         share/quillmark/OnLineDoc.htm share/applications/org.quillmark.Quillmark.desktop \
         share/icons/hicolor/scalable/apps/org.quillmark.Quillmark.svg \
         share/metainfo/org.quillmark.Quillmark.metainfo.xml \
         share/man/man1/quillmark.1.gz share/man/man1/quillmark-cli.1.gz \
         share/quillmark/example-case.json share/quillmark/case-file.schema.json; do
  [ -e "$usr/$f" ] || fail "not installed: $f"
done
[ ! -e "$usr/lib/quillmark" ] || fail "files installed into lib/quillmark"
before=$(cd "$work/root" && find . -type f -exec md5sum {} + | sort)

home="$work/home"
cwd="$work/cwd"
mkdir -p "$home" "$cwd"
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$home" "$cwd"
  as_user=(runuser -u nobody --)
else
  as_user=()
fi
# A clean environment: the XDG defaults under the throwaway home.
run() {
  (cd "$cwd" && "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 \
     QT_QPA_PLATFORM=offscreen "$@")
}

run "$usr/bin/quillmark-cli" --version | grep -q '^quillmark-cli [0-9]' || fail "quillmark-cli --version"
run "$usr/bin/quillmark" --version | grep -q '^quillmark [0-9]' || fail "quillmark --version"
run "$usr/bin/quillmark" --help | grep -q -- '--db PATH' || fail "quillmark --help"

# First use: the user's database is made from the starter, with a notice.
db="$home/.local/share/Quillmark/kest.mdb"
notice=$(run "$usr/bin/quillmark-cli" rates list 2>&1 >/dev/null)
[ -f "$db" ] || fail "user database not made"
grep -q "created at $db" <<<"$notice" || fail "no first-use notice: $notice"
[ "$(stat -c %a "$db")" = 600 ] && [ "$(stat -c %a "$(dirname "$db")")" = 700 ] \
  || fail "the user's database is open to others: $(stat -c %a "$db" "$(dirname "$db")")"
[ -n "$(run "$usr/bin/quillmark-cli" rates list)" ] || fail "empty rate table"

cat >"$home/case.json" <<'JSON'
{"ssn": "123-45-6789", "first": "Ann", "last": "Lee", "daysPerPayPeriod": "14",
 "payDateLag": "5", "firstPeriodStart": "01/04/2015", "lastPeriodStart": "01/18/2015",
 "interestStopDate": "06/30/2016", "periods": [{"A": "1000", "B": "1500"}, {"A": "1000", "B": "1600"}]}
JSON
chmod 644 "$home/case.json"
run "$usr/bin/quillmark-cli" compute "$home/case.json" >"$work/compute.txt" || fail "compute"
grep -q '^computed SSN 123-45-6789 code A: 2 pay periods' "$work/compute.txt" || fail "compute stored no record"
# The example case computes as installed (the same SSN: the next code).
run "$usr/bin/quillmark-cli" compute "$usr/share/quillmark/example-case.json" | grep -q '^computed SSN 123-45-6789 code B: 6 pay periods' \
  || fail "the installed example case"
run "$usr/bin/quillmark-cli" rates set 07/01/2016 4 >/dev/null || fail "rates set on the user database"
mkdir -p "$home/pdf"
if [ ${#as_user[@]} -gt 0 ]; then chown nobody "$home/pdf"; fi
run "$usr/bin/quillmark-cli" report 123-45-6789 A --pdf "$home/pdf" >/dev/null || fail "report"
[ "$(find "$home/pdf" -name '*.pdf' -size +0 | wc -l)" -eq 4 ] || fail "four PDF files expected (the three reports and the statement)"

# The starter is read-only for the user: viewing works, writing is refused.
starter="$usr/share/quillmark/starter.mdb"
if [ ${#as_user[@]} -gt 0 ]; then
  run "$usr/bin/quillmark-cli" --db "$starter" rates list >/dev/null || fail "read-only database not readable"
  set +e
  err=$(run "$usr/bin/quillmark-cli" --db "$starter" rates set 07/01/2016 4 2>&1)
  rc=$?
  set -e
  [ $rc -eq 1 ] && grep -q "$starter is read-only" <<<"$err" || fail "read-only write not refused: $rc $err"
fi

# The desktop program: main menu, then Exit; the placement is saved on the way out.
run timeout 120 "$usr/bin/quillmark" --check-start || fail "quillmark --check-start"
grep -q '^\[frmMainPage\]' "$home/.config/Quillmark/Quillmark.conf" || fail "Exit did not save the main menu's place"
[ "$(sqlite3 "$db" 'PRAGMA integrity_check')" = ok ] || fail "user database damaged"
# The two records: 2 pay periods (code A) and the example's 6 (code B).
[ "$(sqlite3 "$db" 'SELECT count(*) FROM [Back Pay]')" -eq 8 ] || fail "record lost"

[ -z "$(ls -A "$cwd")" ] || fail "left in the working folder: $(ls -A "$cwd")"
after=$(cd "$work/root" && find . -type f -exec md5sum {} + | sort)
[ "$before" = "$after" ] || fail "installed files changed"

# The package.
if command -v cpack >/dev/null && command -v dpkg-deb >/dev/null && [ -f "$build/CPackConfig.cmake" ]; then
  (cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1) \
    || { cat "$work/cpack.log" >&2; fail "cpack"; }
  deb=$(ls "$work"/pkg/*.deb)
  contents=$(dpkg-deb -c "$deb")
  for f in ./usr/bin/quillmark ./usr/bin/quillmark-cli ./usr/share/quillmark/starter.mdb \
           ./usr/share/applications/org.quillmark.Quillmark.desktop; do
    grep -q " $f\$" <<<"$contents" || fail "package lacks $f"
  done
  depends=$(dpkg-deb -f "$deb" Depends)
  for d in libqt6widgets6 libqt6sql6-sqlite qt6-qpa-plugins; do
    grep -q "$d" <<<"$depends" || fail "package does not depend on $d: $depends"
  done
  recommends=$(dpkg-deb -f "$deb" Recommends)
  grep -q "libqt6sql6-psql" <<<"$recommends" || fail "package does not recommend the PostgreSQL driver: $recommends"
fi
echo "install test passed"
