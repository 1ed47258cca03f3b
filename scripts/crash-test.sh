#!/usr/bin/env bash
# Kills quillmark-cli compute, recalc, delete and batch at N random moments
# and checks after each kill that the database passes PRAGMA integrity_check
# and that every record is whole: its Back Pay periods are 1..n without a gap
# and it has Report rows (and no Report rows belong to a record that is not
# there). Prints the counts; exits 1 when any check failed.
#
#   scripts/crash-test.sh N
#
# Programs come from build/bin, or from the folder named by QM_BIN.
# QM_CRASH_SEED makes the moments repeatable.
set -euo pipefail
cd "$(dirname "$0")/.."
N=${1:?usage: scripts/crash-test.sh N}
BIN=${QM_BIN:-build/bin}
CLI="$BIN/quillmark-cli"
[ -x "$CLI" ] || { echo "no $CLI (build first, or set QM_BIN)" >&2; exit 2; }
command -v sqlite3 >/dev/null || { echo "sqlite3 is needed (scripts/install-deps.sh)" >&2; exit 2; }
RANDOM=${QM_CRASH_SEED:-$$}
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
db="$work/kest.mdb"
"$CLI" --db "$db" init >/dev/null

# A case of 78 pay periods (three years), and a settlement file of ten such
# employees, so that a kill finds them in the middle of their work.
periods() { # $1: first A
    local i out=""
    for ((i = 1; i <= 78; i++)); do
        out+="{\"A\":\"$(( $1 + i ))\",\"B\":\"$(( 1500 + i )).25\"},"
    done
    echo "${out%,}"
}
make_case() { # $1: SSN
    printf '{"ssn":"%s","first":"Crash","last":"Test","agency":"Corvane","daysPerPayPeriod":"14","payDateLag":"5",' "$1"
    printf '"firstPeriodStart":"01/04/2015","lastPeriodStart":"%s","interestStopDate":"12/31/2019","periods":[%s]}\n' \
        "$(date -d "2015-01-04 + $((77 * 14)) days" +%m/%d/%Y)" "$(periods 900)"
}
{
    echo "SSN,First,Middle,Last,Agency,Notes,DaysPerPayPeriod,PayDateLag,FirstPeriodStart,LastPeriodStart,InterestStopDate,TotalGrossBackPayOwed,TotalOutsideEarnings,PayPeriod,A,B"
    last=$(date -d "2015-01-04 + $((77 * 14)) days" +%m/%d/%Y)
    for e in 1 2 3 4 5 6 7 8 9; do
        for ((p = 1; p <= 78; p++)); do
            echo "80000000$e,Batch,,Employee $e,Corvane,,14,5,01/04/2015,$last,12/31/2019,,,$p,$((800 + p)),$((1400 + p)).75"
        done
    done
} >"$work/batch.csv"
for s in 1 2 3 4 5 6; do
    make_case "900-00-000$s" >"$work/case$s.json"
done

records() { # one "SSN CODE" a line
    sqlite3 -separator ' ' "$db" "SELECT DISTINCT [SSN],[SSNId] FROM [Back Pay] ORDER BY 1,2"
}
pick_record() {
    mapfile -t all < <(records)
    [ ${#all[@]} -gt 0 ] && echo "${all[RANDOM % ${#all[@]}]}"
}
command_line() { # $1: kind
    case $1 in
    compute) echo "compute $work/case$((RANDOM % 6 + 1)).json" ;;
    batch) echo "batch $work/batch.csv" ;;
    recalc) local r; r=$(pick_record) || return 1; echo "recalc $r" ;;
    delete) local r; r=$(pick_record) || return 1; echo "delete $r" ;;
    esac
}

# How long each command takes here, to spread the kills over its run.
declare -A span
for kind in compute recalc batch delete; do
    cmd=$(command_line "$kind")
    start=$(date +%s%N)
    # shellcheck disable=SC2086
    "$CLI" --db "$db" $cmd >/dev/null 2>"$work/err" || { echo "$kind failed before any kill:" >&2; cat "$work/err" >&2; exit 1; }
    span[$kind]=$(( ($(date +%s%N) - start) / 1000000 + 1 ))
done

broken_records() {
    sqlite3 "$db" "
      SELECT (SELECT count(*) FROM (SELECT [SSN],[SSNId] FROM [Back Pay] GROUP BY [SSN],[SSNId]
                HAVING min([Pay Period]) <> 1 OR max([Pay Period]) <> count(*)
                    OR count(DISTINCT [Pay Period]) <> count(*)))
           + (SELECT count(*) FROM (SELECT DISTINCT [SSN],[SSNId] FROM [Back Pay]
                EXCEPT SELECT DISTINCT [SSN],[SSNId] FROM [Report]))
           + (SELECT count(*) FROM (SELECT DISTINCT [SSN],[SSNId] FROM [Report]
                EXCEPT SELECT DISTINCT [SSN],[SSNId] FROM [Back Pay]));"
}

[ "$(broken_records)" = 0 ] || { echo "the records are not whole before any kill" >&2; exit 1; }

kinds=(compute recalc delete batch)
declare -A runs killed
killed_total=0 finished=0 failed_runs=0 integrity_bad=0 records_bad=0
for ((i = 1; i <= N; i++)); do
    kind=${kinds[RANDOM % 4]}
    # Deletes keep the file from filling up with records (26 codes per SSN).
    if [ "$(records | wc -l)" -gt 80 ] && [ $((RANDOM % 2)) = 0 ]; then
        kind=delete
    fi
    if ! cmd=$(command_line "$kind"); then
        kind=compute
        cmd=$(command_line compute)
    fi
    runs[$kind]=$(( ${runs[$kind]:-0} + 1 ))
    # shellcheck disable=SC2086
    "$CLI" --db "$db" $cmd >/dev/null 2>&1 &
    pid=$!
    delay=$(( RANDOM * RANDOM % (span[$kind] * 11 / 10 + 1) ))
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    if kill -9 "$pid" 2>/dev/null; then
        wait "$pid" 2>/dev/null || true
        killed[$kind]=$(( ${killed[$kind]:-0} + 1 ))
        killed_total=$((killed_total + 1))
    else
        rc=0
        wait "$pid" 2>/dev/null || rc=$?
        finished=$((finished + 1))
        [ "$rc" = 0 ] || failed_runs=$((failed_runs + 1))
    fi
    check=$(sqlite3 "$db" "PRAGMA integrity_check" 2>&1 || true)
    if [ "$check" != ok ]; then
        integrity_bad=$((integrity_bad + 1))
        echo "run $i ($cmd): integrity check: $check" >&2
    fi
    bad=$(broken_records 2>/dev/null || echo 1)
    if [ "$bad" != 0 ]; then
        records_bad=$((records_bad + 1))
        echo "run $i ($cmd): $bad records not whole" >&2
    fi
done

echo "runs: $N (compute ${runs[compute]:-0}, recalc ${runs[recalc]:-0}, delete ${runs[delete]:-0}, batch ${runs[batch]:-0})"
echo "killed while running: $killed_total (compute ${killed[compute]:-0}, recalc ${killed[recalc]:-0}, delete ${killed[delete]:-0}, batch ${killed[batch]:-0}); finished before the kill: $finished ($failed_runs of them with a non-zero exit)"
echo "command times here (ms): compute ${span[compute]}, recalc ${span[recalc]}, delete ${span[delete]}, batch ${span[batch]}"
echo "records at the end: $(records | wc -l)"
echo "integrity check failures: $integrity_bad"
echo "runs after which a record was not whole: $records_bad"
[ "$integrity_bad" = 0 ] && [ "$records_bad" = 0 ]
