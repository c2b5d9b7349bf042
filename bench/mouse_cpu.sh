#!/usr/bin/env bash
# What the mouse costs the player: CPU of the cadenzo process (utime + stime from /proc) over a
# window of seconds in a real SDL window on an Xvfb display of its own, all in the same run: idle;
# idle with the mouse moving over the window (no button held: SDL drops the motion); playing the
# demo playlist; playing with the mouse moving; playing with a cursor key four times a second (the
# peer); playing with a click on a playlist row four times a second (the same cursor moves by
# mouse). Reported as CPU percent of one core, and beside the state without the mouse as a
# difference in points (and a ratio where the base is measurable).
#
# Usage: bench/mouse_cpu.sh [BUILD_DIR] [SECONDS]     (default build folder: build, 10 seconds)
# Needs Xvfb and xdotool. Sound goes to SDL's dummy driver (paced like a device).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-10}
cadenzo="$build/cadenzo"
remote="$build/cadenzo-remote"
[ -x "$cadenzo" ] || { echo "no $cadenzo: build the 'cadenzo' target first" >&2; exit 2; }
command -v Xvfb >/dev/null && command -v xdotool >/dev/null ||
  { echo "needs Xvfb and xdotool" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=""
player_pid=""
cleanup() {
  [ -n "$player_pid" ] && kill "$player_pid" 2>/dev/null && wait "$player_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=bench/lib/window.sh
source "$(dirname "$0")/lib/window.sh"
start_private_display "$work"

"$cadenzo" --root "$work/data" --scale 2 2>/dev/null &
player_pid=$!
for _ in $(seq 100); do
  "$remote" --root "$work/data" status 2>/dev/null | grep -q '"top": "player"' && break
  sleep 0.1
done
window=$(xdotool search --sync --name Cadenzo | head -1)
ticks=$(getconf CLK_TCK)

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$player_pid/stat"; }

# Moves the pointer over the window in a loop (no button held) until killed.
wiggle() {
  local n=0
  while :; do
    for x in 40 80 120 160 200 160 120 80; do
      xdotool mousemove --window "$window" "$x" $((140 + n % 60)) 2>/dev/null
      sleep 0.01
    done
    n=$((n + 7))
  done
}

# Four times a second: a click on a playlist row (alternating two rows), or the cursor key that
# moves the cursor the same way.
clicks() {
  local rows=(150 175)
  local n=0
  while :; do
    sleep 0.25
    xdotool mousemove --window "$window" 60 "${rows[n % 2]}" click 1 2>/dev/null
    n=$((n + 1))
  done
}
keys() {
  local keys=(Down Up)
  local n=0
  while :; do
    sleep 0.25
    xdotool key --window "$window" "${keys[n % 2]}" 2>/dev/null
    n=$((n + 1))
  done
}

measure() {  # NAME [wiggle|clicks|keys]
  local mover=""
  if [ -n "${2:-}" ]; then
    "$2" &
    mover=$!
    sleep 0.5
  fi
  local before after
  before=$(cpu_ticks)
  sleep "$seconds"
  after=$(cpu_ticks)
  if [ -n "$mover" ]; then kill "$mover"; wait "$mover" 2>/dev/null || true; fi
  echo "$1 $(((after - before) * 10000 / (ticks * seconds)))"  # hundredths of a percent
}

results=()
results+=("$(measure idle)")
results+=("$(measure idle+motion wiggle)")
"$remote" --root "$work/data" toggle >/dev/null
sleep 1
results+=("$(measure playing)")
results+=("$(measure playing+motion wiggle)")
results+=("$(measure playing+keys keys)")
results+=("$(measure playing+clicks clicks)")

printf '%s\n' "${results[@]}" | awk -v seconds="$seconds" '
  { name[NR] = $1; cpu[NR] = $2 }
  function versus(i, j) {
    printf "  %-16s %6.2f %%   %+.2f points over %s", name[i], cpu[i] / 100,
      (cpu[i] - cpu[j]) / 100, name[j]
    if (cpu[j] >= 10) printf " (x%.2f)", cpu[i] / cpu[j]
    printf "\n"
  }
  END {
    printf "CPU of one core over %d s each (Xvfb window, dummy audio)\n", seconds
    printf "  %-16s %6.2f %%\n", name[1], cpu[1] / 100
    versus(2, 1)
    printf "  %-16s %6.2f %%\n", name[3], cpu[3] / 100
    versus(4, 3)
    versus(5, 3)
    versus(6, 5)
  }'
