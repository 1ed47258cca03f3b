#!/usr/bin/env bash
# How long a reader waits while a large group settlement is being written,
# with SQLite's rollback journal and with the write-ahead log:
#
#   bench/readers_during_write.sh [EMPLOYEES] [PERIODS]
#
# A settlement of EMPLOYEES x PERIODS (default 300 x 100) runs through
# `quillmark-cli batch`; meanwhile `quillmark-cli show` reads one record again
# and again. Prints, for each journal, the batch's time, the number of reads,
# the slowest read and the reads that failed, and the batch's time alone. Programs from build/bin or QM_BIN.
set -euo pipefail
cd "$(dirname "$0")/.."
EMP=${1:-300}
PER=${2:-100}
CLI="${QM_BIN:-build/bin}/quillmark-cli"
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

last=$(date -d "2015-01-04 + $(((PER - 1) * 14)) days" +%m/%d/%Y)
{
    echo "SSN,First,Middle,Last,Agency,Notes,DaysPerPayPeriod,PayDateLag,FirstPeriodStart,LastPeriodStart,InterestStopDate,TotalGrossBackPayOwed,TotalOutsideEarnings,PayPeriod,A,B"
    for ((e = 1; e <= EMP; e++)); do
        ssn=$(printf '7%08d' "$e")
        for ((p = 1; p <= PER; p++)); do
            echo "$ssn,Bench,,Employee $e,Corvane,,14,5,01/04/2015,$last,12/31/2019,,,$p,$((800 + p)),$((1400 + p)).75"
        done
    done
} >"$work/batch.csv"
head -n $((PER + 1)) "$work/batch.csv" | sed 's/^7/6/' >"$work/one.csv"

for journal in delete wal; do
    export QUILLMARK_SQLITE_JOURNAL=$journal
    db="$work/$journal.mdb"
    "$CLI" --db "$db" init >/dev/null
    "$CLI" --db "$db" batch "$work/one.csv" >/dev/null 2>&1
    # The batch alone first (into a copy), for the cost of the journal itself.
    cp "$db" "$work/alone.mdb"
    start=$(date +%s%N)
    "$CLI" --db "$work/alone.mdb" batch "$work/batch.csv" >/dev/null 2>&1
    alone=$(( ($(date +%s%N) - start) / 1000000 ))
    rm -f "$work/alone.mdb"*
    start=$(date +%s%N)
    "$CLI" --db "$db" batch "$work/batch.csv" >/dev/null 2>&1 &
    batch=$!
    reads=0 failed=0 slowest=0
    while kill -0 "$batch" 2>/dev/null; do
        t0=$(date +%s%N)
        if ! "$CLI" --db "$db" show 600000001 A >/dev/null 2>&1; then
            failed=$((failed + 1))
        fi
        ms=$(( ($(date +%s%N) - t0) / 1000000 ))
        [ "$ms" -gt "$slowest" ] && slowest=$ms
        reads=$((reads + 1))
    done
    wait "$batch" || true
    total=$(( ($(date +%s%N) - start) / 1000000 ))
    echo "journal $journal: batch $EMP x $PER alone $alone ms, with readers $total ms; $reads reads during it, slowest $slowest ms, $failed failed"
done
