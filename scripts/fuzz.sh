#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz/ with clang (fuzzer, address and
# undefined-behaviour sanitizers) and runs each for the given seconds.
#
#   scripts/fuzz.sh [SECONDS]     # default 60
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
out=build/fuzz
mkdir -p "$out"
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -Isrc)

build() {  # name, sources...
  local name=$1
  shift
  clang++ "${flags[@]}" "$@" -o "$out/$name"
}

build native_content tests/fuzz/NativeContentFuzz.cpp src/ads/NativeContent.cpp

for target in native_content; do
  corpus="$out/$target-corpus"
  mkdir -p "$corpus"
  printf 'clickBnText,Play;logo,;img,http://a/b.jpg.short.webp;icon,http://a/i.png' >"$corpus/seed1"
  printf ',x;;clickBnText;;img,a.short.webp.short.webp' >"$corpus/seed2"
  echo "fuzz: $target for ${seconds}s"
  "$out/$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$out/$target-" "$corpus" 2>"$out/$target.log" || {
    tail -50 "$out/$target.log"
    echo "fuzz: $target found a failure; the input is saved as $out/$target-crash-*" >&2
    exit 1
  }
  grep -E "stat::number_of_executed_units|Done" "$out/$target.log" | tail -2
done
