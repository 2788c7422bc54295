#!/usr/bin/env bash
# Builds the libFuzzer targets in build/fuzz and runs each of them for a given time, or until
# a given number of executions, from its seeds in tests/fuzz/seeds/NAME and the corpus it
# grew before in build/fuzz/corpus/NAME. Prints one line per target: how many inputs it
# ran, and whether it found anything. Exits non-zero when a target found a fault; the input
# that shows it is left in build/fuzz/findings/NAME/.
#
#   scripts/fuzz.sh [--seconds N] [--runs N] [--parallel] [--nice] [TARGET...]
#
# --parallel runs the targets at once, one core each; --nice runs them at the lowest
# priority. Without TARGET every target runs. A long campaign:
#
#   scripts/fuzz.sh --seconds 3600 --runs 10000000 --parallel --nice
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=20
runs=-1
parallel=0
priority=()
targets=()
while [[ $# -gt 0 ]]; do
    case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --parallel) parallel=1; shift ;;
    --nice) priority=(nice -n 19); shift ;;
    -h | --help) sed -n "2,13p" "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
    esac
done

build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTIPPLE_FUZZ=ON -DSTIPPLE_WERROR=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "${STIPPLE_BUILD_JOBS:-$(nproc)}" --target fuzzers
if [[ ${#targets[@]} -eq 0 ]]; then
    for fuzzer in "$build"/bin/fuzz_*; do
        [[ -x $fuzzer ]] && targets+=("$(basename "$fuzzer")")
    done
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp}

# One target: its log in build/fuzz/logs/NAME.log, its verdict on one line.
run_target() {
    local name=$1
    local corpus=$build/corpus/$name findings=$build/findings/$name
    local log=$build/logs/$name.log seeds=tests/fuzz/seeds/$name
    mkdir -p "$corpus" "$findings" "$build/logs"
    [[ -d $seeds ]] || seeds=""
    local status=0
    "${priority[@]}" "$build/bin/$name" -max_total_time="$seconds" -runs="$runs" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" \
        "$corpus" $seeds >"$log" 2>&1 || status=$?
    local executed
    executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    if [[ $status -eq 0 ]]; then
        echo "$name: ${executed:-?} executions, no finding"
    else
        echo "$name: FINDING after ${executed:-?} executions (exit $status), see $log"
    fi
    return $status
}

failed=0
if [[ $parallel -eq 1 ]]; then
    pids=()
    for name in "${targets[@]}"; do
        run_target "$name" &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || failed=1
    done
else
    for name in "${targets[@]}"; do
        run_target "$name" || failed=1
    done
fi
exit $failed
