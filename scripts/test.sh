#!/usr/bin/env bash
# Installs what is missing, builds the debug configuration with AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
cmake --preset debug >/dev/null
cmake --build build/debug -j"$jobs"
# The fuzz targets, about a minute each (FUZZ_SECONDS to change it); before the suite, so that
# CTest's summary closes the run.
scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/debug --output-on-failure -j"$jobs"
