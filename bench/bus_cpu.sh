#!/usr/bin/env bash
# What the desktop's media controls cost the player: CPU of the cadenzo process (its threads'
# run time from /proc) over a window of seconds in a real SDL window on an Xvfb display of its own, all in
# the same run. First a player with no session bus (the peer), idle and playing the demo
# playlist; then a player published on a private session bus (a dbus-daemon of the run's own),
# idle and playing, playing while a listener follows its signals (playerctl --follow, as a
# desktop's sound menu does), and playing while a client polls it four times a second (playerctl
# status, position and metadata, as a panel widget that polls does). Reported as CPU percent of
# one core, and beside the player without the bus as a difference in points (and a ratio where
# the base is measurable).
#
# Usage: bench/bus_cpu.sh [BUILD_DIR] [SECONDS]     (default build folder: build, 10 seconds)
# Needs Xvfb, dbus-daemon and playerctl. Sound goes to SDL's dummy driver (paced like a device).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-10}
cadenzo="$build/cadenzo"
remote="$build/cadenzo-remote"
[ -x "$cadenzo" ] || { echo "no $cadenzo: build the 'cadenzo' target first" >&2; exit 2; }
for tool in Xvfb dbus-daemon playerctl; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb_pid=""
bus_pid=""
player_pid=""
client_pid=""
stop_player() {
  if [ -n "$player_pid" ]; then
    kill "$player_pid" 2>/dev/null || true
    wait "$player_pid" 2>/dev/null || true
    player_pid=""
  fi
}
cleanup() {
  [ -n "$client_pid" ] && kill "$client_pid" 2>/dev/null || true
  stop_player
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=bench/lib/window.sh
source "$(dirname "$0")/lib/window.sh"
start_private_display "$work"

bus_address="unix:path=$work/bus"
dbus-daemon --session --nofork --nopidfile --address="$bus_address" &
bus_pid=$!
for _ in $(seq 100); do [ -S "$work/bus" ] && break; sleep 0.05; done

# CPU time of every thread of the player in microseconds (the scheduler's own count, finer than
# the clock ticks of /proc/PID/stat; the player's threads live as long as it does).
cpu_micros() { cat /proc/"$player_pid"/task/*/schedstat | awk '{ sum += $1 } END { printf "%d", sum / 1000 }'; }

# Starts the player on a fresh session at the first track; $1: the session bus address.
start_player() {
  DBUS_SESSION_BUS_ADDRESS="$1" "$cadenzo" --root "$work/data" --fresh --scale 2 2>/dev/null &
  player_pid=$!
  for _ in $(seq 100); do
    "$remote" --root "$work/data" status 2>/dev/null | grep -q '"top": "player"' && break
    sleep 0.1
  done
}

# A client that asks the player four times a second, until killed.
poll() {
  while :; do
    playerctl -p cadenzo status >/dev/null 2>&1
    playerctl -p cadenzo position >/dev/null 2>&1
    playerctl -p cadenzo metadata >/dev/null 2>&1
    sleep 0.25
  done
}
# A listener of the player's signals, as a sound menu is.
follow() {
  exec playerctl -p cadenzo --follow metadata >/dev/null 2>&1
}

measure() {  # NAME [poll|follow]
  if [ -n "${2:-}" ]; then
    DBUS_SESSION_BUS_ADDRESS="$bus_address" "$2" &
    client_pid=$!
    sleep 0.5
  fi
  local before after
  before=$(cpu_micros)
  sleep "$seconds"
  after=$(cpu_micros)
  if [ -n "$client_pid" ]; then
    kill "$client_pid" 2>/dev/null || true
    wait "$client_pid" 2>/dev/null || true
    client_pid=""
  fi
  echo "$1 $(((after - before) / (seconds * 100)))"  # hundredths of a percent
}

results=()
start_player "unix:path=$work/no-bus-here"
results+=("$(measure idle)")
"$remote" --root "$work/data" play >/dev/null
sleep 1
results+=("$(measure playing)")
stop_player

start_player "$bus_address"
DBUS_SESSION_BUS_ADDRESS="$bus_address" playerctl -l 2>/dev/null | grep -qx cadenzo ||
  { echo "the player is not on the session bus" >&2; exit 1; }
results+=("$(measure bus-idle)")
"$remote" --root "$work/data" play >/dev/null
sleep 1
results+=("$(measure bus-playing)")
results+=("$(measure bus-playing+follow follow)")
results+=("$(measure bus-playing+poll poll)")
stop_player

printf '%s\n' "${results[@]}" | awk -v seconds="$seconds" '
  { name[NR] = $1; cpu[NR] = $2 }
  function versus(i, j) {
    printf "  %-20s %6.2f %%   %+.2f points over %s", name[i], cpu[i] / 100,
      (cpu[i] - cpu[j]) / 100, name[j]
    if (cpu[j] >= 10) printf " (x%.2f)", cpu[i] / cpu[j]
    printf "\n"
  }
  END {
    printf "CPU of one core over %d s each (Xvfb window, dummy audio)\n", seconds
    printf "  %-20s %6.2f %%\n", name[1], cpu[1] / 100
    printf "  %-20s %6.2f %%\n", name[2], cpu[2] / 100
    versus(3, 1)
    versus(4, 2)
    versus(5, 2)
    versus(6, 2)
  }'
