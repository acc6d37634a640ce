#!/usr/bin/env bash
# Installs what is needed, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test, the window tests under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${VELMORA_CHECK_BUILD:-build-check}
# Only what the tests use: the benchmarks (no test runs them) are left to a plain build, where
# VELMORA_BENCHMARKS is on by default.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=ON -DVELMORA_BENCHMARKS=OFF \
  -DVELMORA_QUICK_CHECK=ON
cmake --build "$BUILD" -j "$(nproc)"
# Twenty seconds of fuzzing for each reader of outside input on every check (a few minutes in all);
# a failure prints the input that failed.
VELMORA_FUZZ_WORK="$BUILD/fuzz" bash scripts/fuzz.sh 20
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_AUDIODRIVER=dummy
export ALSOFT_DRIVERS=null
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$BUILD" --output-on-failure -j 2
