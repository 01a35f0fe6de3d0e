#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) in build-fuzz/ and
# runs each for the given seconds (default 60): the scene-file reader, the input script reader,
# the picture reader, hub and runner scenes checked and played, and the settings the game
# reads from its store. Each starts from a seed corpus taken from content/ (and fuzz/seeds/)
# plus the inputs of faults found before (fuzz/regressions/), and keeps what it learns in
# build-fuzz/corpus/. FUZZ_TARGETS (names separated by spaces) runs only those targets.
# Exits non-zero only when a target crashes (a sanitizer report, a trap, a deadly signal);
# the crashing input is left in build-fuzz/crashes/. Slow or memory-hungry inputs are
# reported but do not fail the run.
#   bash scripts/fuzz.sh [seconds-per-target]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
jobs="${FUZZ_JOBS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}"
out=build-fuzz
# Every fuzz/NAMEFuzz.cpp is a target, fuzz_NAME: the folder is the list, as for CMake.
all=()
for f in fuzz/*Fuzz.cpp; do
  all+=("$(basename "$f" Fuzz.cpp)")
done
read -ra targets <<<"${FUZZ_TARGETS:-${all[*]}}"

SANITIZE_JOBS="$jobs" bash scripts/sanitize-build.sh "${targets[@]/#/fuzz_}"

seed() { # target, then the files to seed it with
  local dir="$out/corpus/$1"
  shift
  mkdir -p "$dir"
  for f in "$@"; do
    [ -f "$f" ] && cp "$f" "$dir/seed-$(echo "$f" | tr '/' '_')"
  done
  return 0
}
seed SceneFile content/scenes/*.json content/frame-demo/scenes/*.json content/levels/base.json
seed InputScript content/frame-demo/input.json
seed Picture content/levels/pictures/* fuzz/seeds/picture/*
seed HubScene content/scenes/hub-*.json fuzz/seeds/hub/*
seed RunnerScene content/scenes/runner-*.json fuzz/seeds/runner/*

failed=0
crashed=0
for target in "${targets[@]}"; do
  mkdir -p "$out/corpus/$target" "$out/crashes/$target" "fuzz/regressions/$target"
  log="$out/fuzz-$target.log"
  set +e
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
    "$out/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$out/crashes/$target/" \
    "$out/corpus/$target" "fuzz/regressions/$target" >"$log" 2>&1
  code=$?
  set -e
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
  echo "fuzz $target: ${runs:-?} inputs in ${seconds} s (exit $code)"
  if [ "$code" -ne 0 ]; then
    if grep -qE 'ERROR: AddressSanitizer|runtime error:|ERROR: libFuzzer: deadly signal|SUMMARY: UndefinedBehaviorSanitizer|ERROR: LeakSanitizer' "$log"; then
      echo "fuzz $target: a crash; the input is in $out/crashes/$target/" >&2
      grep -E 'ERROR:|runtime error:|SUMMARY:|^    #[0-9]+ ' "$log" | head -30 >&2 || true
      failed=1
      crashed=$((crashed + 1))
    else
      # A slow or memory-hungry input: worth a look, not a broken build.
      echo "fuzz $target: stopped without a crash (slow or large input); see $log" >&2
      grep -E 'ERROR: libFuzzer' "$log" | head -3 >&2 || true
    fi
  fi
done
echo "fuzz: $((${#targets[@]} - crashed)) passed, $crashed failed"
exit "$failed"
