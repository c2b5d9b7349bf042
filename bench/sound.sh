#!/usr/bin/env bash
# What playing sound costs, beside mpg123, cmus and mpv measured in the same run: a private
# PulseAudio server with a null sink (paced like a sound card), Cadenzo's window on Xvfb.
#   - real-time playback: CPU of the player and of the sound server between t=FROM and t=TO of a
#     SECONDS-long run (the threads' scheduler run time, in nanoseconds), their wake-ups a second,
#     and the player's peak RSS, for MP3, M4A, WAV and MIDI; the MP3 rows ROUNDS times, the
#     players taking turns, so that a change of load hits every player alike;
#   - idle: Cadenzo started and nothing played, and Cadenzo after a track was stopped;
#   - loop-thread time to start a 3 s, 10 min and 60 min MP3 (bench_track_start), beside
#     mpg123 decoding the first frame of the same files;
#   - the first frame with a window over RUNS starts, and the exit while playing: SIGTERM to the
#     end of the process (device closed), each over several runs, beside the peers.
# Every figure is printed with its ratio to the peers. Run bench/sound_setup.sh once first.
#
# Usage: bench/sound.sh [BUILD_DIR] [SECONDS] [ROUNDS] [RUNS]
#        (default: build, 40 s per playback run, 3 rounds of MP3, 20 first frames)
set -uo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
seconds=${2:-40}
rounds=${3:-3}
runs=${4:-20}
from=5
to=$((seconds - 3))
cadenzo="$build/cadenzo"
remote="$build/cadenzo-remote"
[ -x "$cadenzo" ] && [ -x "$remote" ] || { echo "build cadenzo and cadenzo-remote first" >&2; exit 2; }

media=${CADENZO_BENCH_MEDIA:-/tmp/cadenzo-bench-sound}
scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  tmux -L cadenzo-bench kill-server 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# ---- Media, made once -----------------------------------------------------------------------
mkdir -p "$media"
make_mp3() {  # seconds name
  [ -f "$media/$2" ] && return
  sox -n -r 44100 -c 2 -t wav - synth "$1" sine 220-880 sine 330 pinknoise gain -12 2>/dev/null |
    lame --quiet -b 128 - "$media/$2.tmp" && mv "$media/$2.tmp" "$media/$2"
}
make_mp3 3 short.mp3
make_mp3 600 ten.mp3
make_mp3 3600 hour.mp3
[ -f "$media/play.wav" ] || sox -n -r 44100 -c 2 -b 16 "$media/play.wav" synth 600 sine 220-880 sine 330 gain -12
[ -f "$media/play.m4a" ] || ffmpeg -loglevel error -y -i "$media/play.wav" -c:a aac -b:a 128k "$media/play.m4a"
[ -f "$media/play.mid" ] || python3 - "$media/play.mid" <<'PY'
import struct, sys
# Ten minutes of a four-voice piano piece at 120 bpm (480 ticks a quarter).
events = []
for beat in range(1200):
    t = beat * 480
    for key in (48 + beat % 5, 55 + beat % 3, 64 + beat % 4, 72 + (beat * 5) % 7):
        events += [(t, bytes([0x90, key, 80])), (t + 460, bytes([0x80, key, 0]))]
events.sort(key=lambda e: e[0])
track, at = b"", 0
def varlen(v):
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.insert(0, (v & 0x7F) | 0x80)
        v >>= 7
    return bytes(out)
for t, data in events:
    track += varlen(t - at) + data
    at = t
track += b"\x00\xff\x2f\x00"
with open(sys.argv[1], "wb") as f:
    f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + b"MTrk" + struct.pack(">I", len(track)) + track)
PY
cp "$media/ten.mp3" "$media/play.mp3" 2>/dev/null || true

# ---- The sound server and the display ----------------------------------------------------------
mkdir -m 700 "$scratch/run"
export XDG_RUNTIME_DIR="$scratch/run" HOME="$scratch"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  -L "module-native-protocol-unix auth-anonymous=1" \
  -L "module-null-sink sink_name=nullsink rate=44100 channels=2" >/dev/null 2>&1 &
pa=$!
pids+=("$pa")
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
pids+=("$!")
for _ in $(seq 50); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$scratch/display")"
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
export SDL_AUDIODRIVER=pulseaudio SDL_VIDEODRIVER=x11

# ---- Measuring ---------------------------------------------------------------------------------
# The run time of every thread of a process as the scheduler counts it (nanoseconds; the tick
# counts of /proc/PID/stat are 10 ms coarse, a tenth of a percent over a minute), and the
# context switches, voluntary and not: "nanoseconds switches".
cpu_of() {  # pid
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ ns += $1 } END { printf "%d", ns }'
  printf ' '
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/ctxt_switches/ { switches += $2 } END { printf "%d\n", switches }'
}
rss_of() {  # pid -> peak RSS in MB
  awk '/VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status" 2>/dev/null || echo 0
}
# Samples a running player: prints "player% server% peakMB player-wakeups/s server-wakeups/s".
sample() {  # pid
  local pid=$1
  sleep "$from"
  local p0 s0 p1 s1 pw0 sw0 pw1 sw1
  read -r p0 pw0 < <(cpu_of "$pid"); read -r s0 sw0 < <(cpu_of "$pa")
  sleep $((to - from))
  read -r p1 pw1 < <(cpu_of "$pid"); read -r s1 sw1 < <(cpu_of "$pa")
  awk -v p0="$p0" -v p1="$p1" -v s0="$s0" -v s1="$s1" -v span=$((to - from)) -v rss="$(rss_of "$pid")" \
    -v pw=$((pw1 - pw0)) -v sw=$((sw1 - sw0)) \
    'BEGIN { printf "%.4f %.4f %s %.1f %.1f", (p1 - p0) / span / 1e7, (s1 - s0) / span / 1e7, rss, pw / span, sw / span }'
}
stop_pid() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

root="$scratch/root"
"$cadenzo" --root "$root" --exit-after-first-frame >/dev/null 2>&1 || true  # fills the data root

# Each player is started by this shell itself (not in a command substitution), so that it is this
# shell's child: `wait` then sees the moment it ends. Each sets `pid`.
# Cadenzo playing one file: the playlist holds it alone; the remote starts it.
cadenzo_play() {  # file
  printf '#EXTM3U\r\n1:\\%s\r\n' "$(basename "$1")" >"$media/one.m3u"
  "$cadenzo" --root "$root" --drive 1="$media" "$media/one.m3u" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 50); do "$remote" --root "$root" status >/dev/null 2>&1 && break; sleep 0.1; done
  "$remote" --root "$root" toggle >/dev/null 2>&1 || true
}
cmus_play() {  # file; cmus runs inside tmux, so its pid is looked up
  tmux -L cadenzo-bench kill-server 2>/dev/null || true
  mkdir -p "$HOME/.config/cmus"
  printf 'set output_plugin=pulse\nset mpris=false\n' >"$HOME/.config/cmus/rc"
  tmux -L cadenzo-bench new-session -d -x 120 -y 40 cmus
  for _ in $(seq 50); do cmus-remote -Q >/dev/null 2>&1 && break; sleep 0.1; done
  cmus-remote -C "set output_plugin=pulse" "set mpris=false" >/dev/null 2>&1 || true
  cmus-remote -f "$1" 2>/dev/null || true  # a file cmus cannot read is reported by its row
  pid=$(pgrep -n -x cmus)
}
start_player() {  # player file
  case $1 in
    cadenzo) cadenzo_play "$2" ;;
    mpg123) mpg123 -q -o pulse "$2" >/dev/null 2>&1 & pid=$! ;;
    mpv) mpv --no-video --ao=pulse --really-quiet "$2" >/dev/null 2>&1 & pid=$! ;;
    cmus) cmus_play "$2" ;;
  esac
}

printf '\n== Real-time playback, %d s runs, sampled from %d s to %d s (load at the start: %s) ==\n' \
  "$seconds" "$from" "$to" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-6s %-9s %9s %9s %9s %10s %10s %8s %s\n' format player 'player%' 'server%' 'sum%' \
  'player/s' 'server/s' 'peak MB' 'load'
declare -A playerTotal serverTotal runCount
add() {  # key value: playerTotal or serverTotal[key] += value
  local -n table=$1
  table[$2]=$(awk -v a="${table[$2]:-0}" -v b="$3" 'BEGIN { print a + b }')
}
for format in mp3 m4a wav mid; do
  file="$media/play.$format"
  passes=1
  [ "$format" = mp3 ] && passes=$rounds
  for ((pass = 1; pass <= passes; pass++)); do
    for player in cadenzo mpg123 cmus mpv; do
      case "$player:$format" in
        mpg123:m4a | mpg123:wav | mpg123:mid | cmus:mid | mpv:mid) continue ;;
      esac
      start_player "$player" "$file"
      read -r mine server rss wakeups serverWakeups < <(sample "$pid")
      if [ "$player" = cmus ]; then tmux -L cadenzo-bench kill-server; else stop_pid "$pid"; fi
      if awk -v p="$mine" 'BEGIN { exit !(p == 0) }'; then
        printf '%-6s %-9s does not play this file (it ended at once or stayed silent)\n' "$format" "$player"
        continue
      fi
      add playerTotal "$format:$player" "$mine"
      add serverTotal "$format:$player" "$server"
      runCount[$format:$player]=$((${runCount[$format:$player]:-0} + 1))
      printf '%-6s %-9s %9.4f %9.4f %9.4f %10.1f %10.1f %8s %s\n' "$format" "$player" "$mine" \
        "$server" "$(awk -v a="$mine" -v b="$server" 'BEGIN { print a + b }')" "$wakeups" \
        "$serverWakeups" "$rss" "$(cut -d' ' -f1 /proc/loadavg)"
      sleep 1
    done
  done
done
printf '\nMeans (%%), and Cadenzo as a ratio to each peer of the same format:\n'
for format in mp3 m4a wav mid; do
  for player in cadenzo mpg123 cmus mpv; do
    key=$format:$player
    [ -n "${runCount[$key]:-}" ] || continue
    line=$(awk -v p="${playerTotal[$key]}" -v s="${serverTotal[$key]}" -v n="${runCount[$key]}" \
      'BEGIN { printf "player %.4f  server %.4f  sum %.4f  (%d runs)", p / n, s / n, (p + s) / n, n }')
    if [ "$player" = cadenzo ]; then
      for peer in mpg123 cmus mpv; do
        peerKey=$format:$peer
        [ -n "${runCount[$peerKey]:-}" ] || continue
        line+=$(awk -v p="${playerTotal[$key]}" -v s="${serverTotal[$key]}" -v n="${runCount[$key]}" \
          -v pp="${playerTotal[$peerKey]}" -v ps="${serverTotal[$peerKey]}" -v pn="${runCount[$peerKey]}" -v peer="$peer" \
          'BEGIN { printf "  |  %s: player %.2fx, sum %.2fx", peer, (p / n) / (pp / pn), ((p + s) / n) / ((pp + ps) / pn) }')
      done
    fi
    printf '%-6s %-9s %s\n' "$format" "$player" "$line"
  done
done

printf '\n== Idle, %d s (process + server; load at the start: %s) ==\n' $((to - from)) \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
idle_row() {  # label
  read -r mine server rss wakeups serverWakeups < <(sample "$pid")
  stop_pid "$pid"
  printf '%-30s player %.4f %%  server %.4f %%  sum %.4f %%  wake-ups %.1f/s + %.1f/s\n' "$1" \
    "$mine" "$server" "$(awk -v a="$mine" -v b="$server" 'BEGIN { print a + b }')" "$wakeups" \
    "$serverWakeups"
}
"$cadenzo" --root "$root" >/dev/null 2>&1 &
pid=$!
idle_row "cadenzo, nothing played:"
cadenzo_play "$media/play.mp3"
sleep 2
"$remote" --root "$root" toggle >/dev/null 2>&1
sleep 4  # the device rests 3 s after the sound stopped
idle_row "cadenzo, paused:"
cadenzo_play "$media/play.mp3"
sleep 2
"$remote" --root "$root" stop >/dev/null 2>&1
sleep 4
idle_row "cadenzo, after a stop:"
read -r pa0 _ < <(cpu_of "$pa")
sleep $((to - from))
read -r pa1 _ < <(cpu_of "$pa")
printf '%-30s %.4f %%\n' "the server alone:" \
  "$(awk -v a="$pa0" -v b="$pa1" -v s=$((to - from)) 'BEGIN { print (b - a) / s / 1e7 }')"

printf '\n== Loop-thread time to start a track (device open, pulse) ==\n'
"$build/bench_track_start" "$media/short.mp3" "$media/ten.mp3" "$media/hour.mp3"
for f in short ten hour; do
  hyperfine -N --warmup 2 --runs 15 --style none --export-json "$scratch/h.json" \
    "mpg123 -q -t -n 1 $media/$f.mp3" >/dev/null 2>&1
  printf 'mpg123 -t -n 1 %-9s whole process %.2f ms (median)\n' "$f.mp3" \
    "$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"]*1000)' "$scratch/h.json")"
done

# hyperfine's figures of one command over RUNS runs, in ms: "median mean sd min max cpu", cpu
# being the mean user + system time, which the load of the machine barely changes.
timed_runs() {  # command...
  hyperfine -N --warmup 2 --runs "$runs" --style none --export-json "$scratch/h.json" "$*" >/dev/null 2>&1
  python3 -c 'import json, sys
r = json.load(open(sys.argv[1]))["results"][0]
r["cpu"] = r["user"] + r["system"]
print(" ".join("%.1f" % (r[k] * 1000) for k in ("median", "mean", "stddev", "min", "max", "cpu")))' "$scratch/h.json"
}
printf '\n== First frame with a window (Xvfb): start to exit after it, %d runs (load %s) ==\n' "$runs" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
# Xvfb's own start-up is not in it: the server runs already. The exit (device closed) is.
read -r median mean sd low high cpu < <(timed_runs "$cadenzo" --root "$root" --exit-after-first-frame)
printf 'cadenzo --exit-after-first-frame: median %s ms, mean %s ± %s, min %s, max %s; CPU %s ms\n' \
  "$median" "$mean" "$sd" "$low" "$high" "$cpu"
# The peer that opens a window too: mpv showing a still picture, and nothing more.
[ -f "$media/still.png" ] || ffmpeg -loglevel error -y -f lavfi -i color=c=gray:s=396x528 -frames:v 1 "$media/still.png"
read -r median mean sd low high cpu < <(timed_runs mpv --really-quiet --frames=1 --image-display-duration=0 --vo=x11 --ao=null "$media/still.png")
printf 'mpv --frames=1 (a still, x11):    median %s ms, mean %s ± %s, min %s, max %s; CPU %s ms\n' \
  "$median" "$mean" "$sd" "$low" "$high" "$cpu"

printf '\n== Exit while playing: SIGTERM to the end of the process (load %s) ==\n' \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
# The player is this shell's child: `wait` returns the moment it has ended (and is reaped).
# Not in a command substitution (a subshell could not wait for it): the time goes to `elapsed`.
exit_time() {  # $pid
  local start=$EPOCHREALTIME end
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null
  end=$EPOCHREALTIME
  elapsed=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", (b - a) * 1000 }')
}
for player in cadenzo mpg123 mpv; do
  times=()
  for _ in 1 2 3 4 5; do
    start_player "$player" "$media/play.mp3"
    sleep 2
    exit_time
    times+=("$elapsed")
  done
  printf '%-8s exit: %s ms (median %s)\n' "$player" "${times[*]}" \
    "$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)"
done
