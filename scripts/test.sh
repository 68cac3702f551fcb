#!/usr/bin/env bash
# Installs what is missing, checks that the generated content matches its scripts, builds the
# debug configuration with AddressSanitizer and UndefinedBehaviorSanitizer (warnings are errors
# on CI), and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
# Content written by the scripts must be what the scripts write.
python3 scripts/make_battle_content.py --check
python3 scripts/make_match_content.py --check
python3 scripts/make_menu_panels.py --check
python3 scripts/make_ad_panels.py --check
python3 scripts/make_ad_pictures.py --check
python3 scripts/make_chinese_pictures.py --check
python3 scripts/make_icons.py --check
werror=OFF
if [ -n "${CI:-}" ]; then werror=ON; fi
cmake --preset debug -DCB_WERROR="$werror" >/dev/null
cmake --build build/debug -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/debug --output-on-failure -j"$jobs"
