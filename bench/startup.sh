#!/usr/bin/env bash
# Start-up time of the player: from the command to its first frame on the main screen, headless,
# on a data root that the first run has already filled (the default skin and the demo playlist).
# Uses hyperfine when it is installed, else a timed loop of runs. Target: under 50 ms.
#
# Usage: bench/startup.sh [BUILD_DIR] [RUNS]     (default build folder: build, 20 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-20}
cadenzo="$build/cadenzo"
[ -x "$cadenzo" ] || { echo "no $cadenzo: build the 'cadenzo' target first" >&2; exit 2; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
cmd=("$cadenzo" --headless --root "$root" --exit-after-first-frame)
"${cmd[@]}" >/dev/null 2>&1  # the first run fills the data root

if command -v hyperfine >/dev/null 2>&1; then
  hyperfine -N --warmup 3 --runs "$runs" "${cmd[*]}"
  exit 0
fi

times=()
for ((k = 0; k < runs; k++)); do
  start=$(date +%s%N)
  "${cmd[@]}" >/dev/null 2>&1
  end=$(date +%s%N)
  times+=($(((end - start) / 1000)))
done
printf '%s\n' "${times[@]}" | sort -n | awk -v runs="$runs" '
  { t[NR] = $1; sum += $1 }
  END {
    printf "start-up to the first frame, %d runs: median %.1f ms, min %.1f ms, max %.1f ms, mean %.1f ms\n",
      runs, t[int((NR + 1) / 2)] / 1000, t[1] / 1000, t[NR] / 1000, sum / NR / 1000
  }'
