#!/usr/bin/env bash
# Fuzzes one reader for a while:
#
#   scripts/fuzz.sh TARGET SECONDS
#
# TARGET: numbers, dates, settlement_csv, case_json or formula. With clang
# installed the targets are built with libFuzzer and ASan/UBSan in build-fuzz/
# (the whole program instrumented); otherwise the sanitizer build's seeded
# mutation driver runs them (build-asan/). The seeds are fuzz/corpus/TARGET;
# new inputs libFuzzer finds go to build-fuzz/corpus/TARGET. A crashing input
# is left as crash-* in the working folder.
set -euo pipefail
cd "$(dirname "$0")/.."
TARGET=${1:?usage: scripts/fuzz.sh TARGET SECONDS}
SECONDS_=${2:?usage: scripts/fuzz.sh TARGET SECONDS}
[ -d "fuzz/corpus/$TARGET" ] || { echo "unknown target $TARGET (see fuzz/corpus)" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen
JOBS=$(nproc)
if command -v clang++ >/dev/null; then
    cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DQUILLMARK_SANITIZE=ON -DQUILLMARK_LIBFUZZER=ON -DQUILLMARK_TESTS=OFF -DQUILLMARK_BENCH=OFF >/dev/null
    cmake --build build-fuzz -j"$JOBS" --target "fuzz_$TARGET"
    mkdir -p "build-fuzz/corpus/$TARGET"
    exec "build-fuzz/fuzz/fuzz_$TARGET" -max_total_time="$SECONDS_" -max_len=4096 \
        "build-fuzz/corpus/$TARGET" "fuzz/corpus/$TARGET"
fi
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMARK_SANITIZE=ON -DQUILLMARK_BENCH=OFF >/dev/null
cmake --build build-asan -j"$JOBS" --target "fuzz_$TARGET"
exec "build-asan/fuzz/fuzz_$TARGET" -seconds="$SECONDS_" -seed="${QM_FUZZ_SEED:-$RANDOM}" "fuzz/corpus/$TARGET"
