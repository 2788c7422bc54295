#!/usr/bin/env bash
# The whole test suite: installs what is missing, checks the formatting and the arrows between
# the modules, then builds and runs every test in a normal build, again under AddressSanitizer
# and UndefinedBehaviorSanitizer, the window tests under ThreadSanitizer, the headless tests in
# a Release build, builds the product without GoogleTest, builds the Debian packages and
# tries them in a fresh Debian root, and runs each fuzzer for a short while. Warnings are
# errors in every build. Exits non-zero when a test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh
scripts/check-modules.sh

jobs=$(nproc)
fuzz_seconds=${STIPPLE_FUZZ_SECONDS:-20}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp}

xvfb_pid=""
stop_xvfb() { [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true; }
trap stop_xvfb EXIT

# Runs the tests of one build: the headless ones with no display, then the X11 ones on a
# private Xvfb server.
run_ctest() {
    local dir=$1
    shift
    env -u DISPLAY ctest --test-dir "$dir" --output-on-failure -j "$jobs" -LE x11 "$@"
    if [[ -z $xvfb_pid ]]; then
        Xvfb :87 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        sleep 1
    fi
    DISPLAY=:87 ctest --test-dir "$dir" --output-on-failure -j 1 -L x11 --no-tests=ignore "$@"
}

build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DSTIPPLE_WERROR=ON "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}

echo "== normal build" >&2
build build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_ctest build/test
scripts/test-cups.sh build/test

echo "== the Debian packages, built and tried in a fresh Debian root" >&2
scripts/package.sh build/package
tests/package/package_test.sh build/package

echo "== AddressSanitizer and UndefinedBehaviorSanitizer" >&2
build build/asan -DCMAKE_BUILD_TYPE=Debug -DSTIPPLE_SANITIZE=address,undefined
run_ctest build/asan

echo "== ThreadSanitizer, window tests" >&2
build build/tsan -DCMAKE_BUILD_TYPE=Debug -DSTIPPLE_SANITIZE=thread
run_ctest build/tsan -L window

echo "== Release build, headless tests" >&2
build build/release -DCMAKE_BUILD_TYPE=Release
env -u DISPLAY ctest --test-dir build/release --output-on-failure -j "$jobs" -LE x11

echo "== the product without GoogleTest and Google Benchmark" >&2
build build/no-gtest -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON

echo "== the demo, and the README's install step right after it, into a staging root" >&2
scripts/demo.sh
tests/install/install_test.sh build/demo

echo "== fuzzers, ${fuzz_seconds}s each" >&2
scripts/fuzz.sh --seconds "$fuzz_seconds"
echo "== all tests passed" >&2
