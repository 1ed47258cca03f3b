#!/usr/bin/env bash
# Runs the whole test suite N times on a busy machine and tells which tests
# ever failed.
#
#   scripts/stress-tests.sh N
#
# Brings build/ up to date first (configure it with ./scripts/build.sh once).
# Each run is `ctest --test-dir build -j4` on the offscreen platform while busy
# loops of this script's own keep two cores taken. The busy loops end by
# themselves after N x 30 minutes at the latest, and are stopped when the
# script ends, whatever the way (done, a failure, Ctrl-C; an interrupted run's
# test server is stopped too). Each run's output
# goes to build/stress/run-K.log. Prints each run's time and failures, then
# every test that failed with the number of runs it failed in; exits 1 when
# any did.
set -uo pipefail
cd "$(dirname "$0")/.."

usage="usage: scripts/stress-tests.sh N   (N runs of the whole suite, N >= 1)"
n=${1:-}
if ! [[ "$n" =~ ^[1-9][0-9]*$ ]] || [ $# -ne 1 ]; then
    echo "$usage" >&2
    exit 2
fi
if [ ! -f build/CMakeCache.txt ]; then
    echo "stress-tests.sh: build/ is not configured; run ./scripts/build.sh first" >&2
    exit 2
fi

cmake --build build -j"$(nproc)" >/dev/null || {
    echo "stress-tests.sh: the build failed (run cmake --build build to see why)" >&2
    exit 1
}

logs=build/stress
mkdir -p "$logs"
rm -f "$logs"/run-*.log

hogs=()
stop_hogs() {
    if [ ${#hogs[@]} -gt 0 ]; then
        kill "${hogs[@]}" 2>/dev/null
        wait "${hogs[@]}" 2>/dev/null
        hogs=()
    fi
}
interrupted() {
    stop_hogs
    # An interrupted run leaves its PostgreSQL server up: the suite's own
    # cleanup step stops it. So does a test that runs a server of its own
    # (/tmp/qm-pgf-PID) and was stopped with it: gone are those whose test
    # is no longer running.
    ctest --test-dir build -R '^postgres_stop$' >/dev/null 2>&1
    local dir
    for dir in /tmp/qm-pgf-*; do
        [ -d "$dir" ] && ! kill -0 "${dir##*-}" 2>/dev/null && scripts/test-postgres.sh stop "$dir" >/dev/null 2>&1
    done
    echo "stress-tests.sh: interrupted" >&2
    exit 130
}
trap stop_hogs EXIT
trap interrupted INT TERM

# Two busy loops, each one process that ends by itself at its time limit.
limit=$((n * 1800))
for _ in 1 2; do
    bash -c 'end=$((SECONDS + $1)); while ((SECONDS < end)); do :; done' hog "$limit" &
    hogs+=($!)
done

declare -A failed_runs=()
failing_runs=0
export QT_QPA_PLATFORM=offscreen
for ((run = 1; run <= n; run++)); do
    log="$logs/run-$run.log"
    start=$SECONDS
    ctest --test-dir build -j4 --output-on-failure >"$log" 2>&1
    status=$?
    took=$((SECONDS - start))
    # The names in the summary's "The following tests FAILED:" list
    # ("  95 - Suite.Name (Failed)"); the list of tests that did not run
    # (skipped) comes before it and is left out.
    mapfile -t names < <(awk '/^The following tests FAILED:/ { on = 1; next }
        on && /^[[:space:]]+[0-9]+ - / { sub(/^[[:space:]]+[0-9]+ - /, ""); sub(/ \([^()]*\)$/, ""); print; next }
        on { on = 0 }' "$log")
    summary=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1)
    echo "run $run/$n: ${took} s, ${summary:-no summary (see $log)}"
    for name in "${names[@]}"; do
        echo "    failed: $name"
        failed_runs[$name]=$((${failed_runs[$name]:-0} + 1))
    done
    if [ "$status" -ne 0 ] && [ ${#names[@]} -eq 0 ]; then
        echo "    ctest ended with status $status without naming a failed test (see $log)"
        failed_runs["(ctest status $status, no test named)"]=$((${failed_runs["(ctest status $status, no test named)"]:-0} + 1))
    fi
    if [ "$status" -ne 0 ] || [ ${#names[@]} -gt 0 ]; then
        failing_runs=$((failing_runs + 1))
    fi
done
stop_hogs

if [ ${#failed_runs[@]} -eq 0 ]; then
    echo "no test failed in $n runs"
    exit 0
fi
echo "tests that failed ($failing_runs of $n runs had failures; logs in $logs):"
for name in "${!failed_runs[@]}"; do
    printf '  %d/%d  %s\n' "${failed_runs[$name]}" "$n" "$name"
done | sort -k2
exit 1
