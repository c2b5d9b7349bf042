#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang and the sanitizers (in build-fuzz), then
# runs each one on its corpus for a while and prints its runs and findings. A finding (crash,
# sanitizer report, leak, timeout, memory blow-up) is kept in build-fuzz/findings/TARGET/ and
# makes the script fail.
#
#   tools/fuzz.sh                     every target, 10 minutes each, one at a time
#   tools/fuzz.sh --seconds 20 --jobs 2 (what CI runs)
#   tools/fuzz.sh --runs 10000000 text path
#   tools/fuzz.sh --runs 10000000 --seconds 900 text (whichever comes first)
#
# New inputs that find new code go to build-fuzz/corpus/TARGET (seeded from tests/fuzz/corpus),
# so a later run goes on from there. Reproduce a finding with build-fuzz/fuzz_TARGET FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=""
runs=""
jobs=1
build=build-fuzz
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --build-dir) build="$2"; shift 2 ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCADENZO_WERROR=ON -DCADENZO_FUZZ=ON -DCADENZO_TESTS=OFF -DCADENZO_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_targets

if [ ${#targets[@]} -eq 0 ]; then
  for source in tests/fuzz/*_fuzz.cpp; do
    name=$(basename "$source" _fuzz.cpp)
    targets+=("$name")
  done
fi

export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The same leaks of system libraries are set aside as in the sanitizer test run (fontconfig's own
# blocks, lost inside it while a fallback font is looked up, are its own).
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
# Ten minutes a target unless a number of runs is asked for; both: whichever comes first.
limit=()
[ -n "$runs" ] && limit+=(-runs="$runs")
[ -n "$seconds" ] && limit+=(-max_total_time="$seconds")
[ ${#limit[@]} -eq 0 ] && limit=(-max_total_time=600)

# Runs one target; its log goes to $build/logs/TARGET.log.
run_target() {
  local name=$1
  local corpus="$build/corpus/$name" findings="$build/findings/$name"
  mkdir -p "$corpus" "$findings" "$build/logs"
  local status=0
  "$build/fuzz_$name" "${limit[@]}" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" "tests/fuzz/corpus/$name" \
    >"$build/logs/$name.log" 2>&1 || status=$?
  local executed
  executed=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$build/logs/$name.log" | tail -1 |
             grep -o '[0-9]*$' || true)
  local found
  found=$(find "$findings" -type f | wc -l)
  if [ "$status" -ne 0 ] || [ "$found" -gt 0 ]; then
    echo "fuzz_$name: ${executed:-?} runs, FINDING (status $status; $findings; log $build/logs/$name.log)"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$build/logs/$name.log" | head -5 || true
    return 1
  fi
  echo "fuzz_$name: ${executed:-?} runs, no finding"
}

failed=0
running=0
for name in "${targets[@]}"; do
  if [ ! -f "tests/fuzz/${name}_fuzz.cpp" ]; then echo "no fuzz target '$name'" >&2; exit 2; fi
  run_target "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
