#!/usr/bin/env bash
# What playing sound costs, beside mpg123, cmus and mpv measured in the same run: a private
# PulseAudio server with a null sink (paced like a sound card), Cadenzo's window on Xvfb.
#   - real-time playback: CPU of the player and of the sound server between t=FROM and t=TO of a
#     SECONDS-long run, and the player's peak RSS, for MP3, M4A, WAV and MIDI;
#   - idle: Cadenzo started and nothing played, and Cadenzo after a track was stopped;
#   - loop-thread time to start a 3 s, 10 min and 60 min MP3 (bench_track_start), beside
#     mpg123 decoding the first frame of the same files;
#   - the first frame with a window, and the exit (device closed) while playing.
# Every figure is printed with its ratio to the peers. Run bench/sound_setup.sh once first.
#
# Usage: bench/sound.sh [BUILD_DIR] [SECONDS]      (default: build, 20 s per playback run)
set -uo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
seconds=${2:-20}
from=3
to=$((seconds - 2))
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
ticks=$(getconf CLK_TCK)
cpu_of() {  # pid -> CPU seconds (user + system)
  awk -v t="$ticks" '{ sub(/.*\) /, ""); split($0, f, " "); printf "%.4f", (f[12] + f[13]) / t }' "/proc/$1/stat" 2>/dev/null || echo 0
}
rss_of() {  # pid -> peak RSS in MB
  awk '/VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status" 2>/dev/null || echo 0
}
# Samples a running player: prints "player% server% peakMB".
sample() {  # pid
  local pid=$1
  sleep "$from"
  local p0 s0 p1 s1
  p0=$(cpu_of "$pid"); s0=$(cpu_of "$pa")
  sleep $((to - from))
  p1=$(cpu_of "$pid"); s1=$(cpu_of "$pa")
  awk -v p0="$p0" -v p1="$p1" -v s0="$s0" -v s1="$s1" -v span=$((to - from)) -v rss="$(rss_of "$pid")" \
    'BEGIN { printf "%.3f %.3f %s", (p1 - p0) / span * 100, (s1 - s0) / span * 100, rss }'
}
stop_pid() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

root="$scratch/root"
"$cadenzo" --root "$root" --exit-after-first-frame >/dev/null 2>&1 || true  # fills the data root

# Cadenzo playing one file: the playlist holds it alone; the remote starts it.
cadenzo_play() {  # file -> pid
  printf '#EXTM3U\r\n1:\\%s\r\n' "$(basename "$1")" >"$media/one.m3u"
  "$cadenzo" --root "$root" --drive 1="$media" "$media/one.m3u" >/dev/null 2>&1 &
  local pid=$!
  for _ in $(seq 50); do "$remote" --root "$root" status >/dev/null 2>&1 && break; sleep 0.1; done
  "$remote" --root "$root" toggle >/dev/null 2>&1 || true
  echo "$pid"
}
cmus_play() {  # file -> pid
  tmux -L cadenzo-bench kill-server 2>/dev/null || true
  mkdir -p "$HOME/.config/cmus"
  printf 'set output_plugin=pulse\nset mpris=false\n' >"$HOME/.config/cmus/rc"
  tmux -L cadenzo-bench new-session -d -x 120 -y 40 cmus
  for _ in $(seq 50); do cmus-remote -Q >/dev/null 2>&1 && break; sleep 0.1; done
  cmus-remote -C "set output_plugin=pulse" "set mpris=false" >/dev/null 2>&1 || true
  cmus-remote -f "$1"
  pgrep -n -x cmus
}

printf '\n== Real-time playback, %d s runs, sampled from %d s to %d s (load: %s) ==\n' \
  "$seconds" "$from" "$to" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-6s %-9s %9s %9s %9s %9s\n' format player 'player%' 'server%' 'sum%' 'peak MB'
for format in mp3 m4a wav mid; do
  file="$media/play.$format"
  for player in cadenzo mpg123 cmus mpv; do
    case "$player:$format" in
      mpg123:m4a | mpg123:mid | cmus:mid | mpv:mid) continue ;;
    esac
    case $player in
      cadenzo) pid=$(cadenzo_play "$file") ;;
      mpg123) mpg123 -q -o pulse "$file" >/dev/null 2>&1 & pid=$! ;;
      mpv) mpv --no-video --ao=pulse --really-quiet "$file" >/dev/null 2>&1 & pid=$! ;;
      cmus) pid=$(cmus_play "$file") ;;
    esac
    read -r mine server rss < <(sample "$pid")
    if [ "$player" = cmus ]; then tmux -L cadenzo-bench kill-server; else stop_pid "$pid"; fi
    printf '%-6s %-9s %9.3f %9.3f %9.3f %9s\n' "$format" "$player" "$mine" "$server" \
      "$(awk -v a="$mine" -v b="$server" 'BEGIN { print a + b }')" "$rss"
    sleep 1
  done
done

printf '\n== Idle, %d s (process + server) ==\n' $((to - from))
"$cadenzo" --root "$root" >/dev/null 2>&1 &
pid=$!
read -r mine server rss < <(sample "$pid")
stop_pid "$pid"
printf 'cadenzo, nothing played:      player %.3f %%  server %.3f %%  sum %.3f %%\n' "$mine" "$server" \
  "$(awk -v a="$mine" -v b="$server" 'BEGIN { print a + b }')"
pid=$(cadenzo_play "$media/play.mp3")
sleep 2
"$remote" --root "$root" stop >/dev/null 2>&1
sleep 4  # the device rests 3 s after the sound stopped
read -r mine server rss < <(sample "$pid")
stop_pid "$pid"
printf 'cadenzo, after a stop:        player %.3f %%  server %.3f %%  sum %.3f %%\n' "$mine" "$server" \
  "$(awk -v a="$mine" -v b="$server" 'BEGIN { print a + b }')"
pa0=$(cpu_of "$pa"); sleep $((to - from)); pa1=$(cpu_of "$pa")
printf 'the server alone:             %.3f %%\n' "$(awk -v a="$pa0" -v b="$pa1" -v s=$((to - from)) 'BEGIN { print (b - a) / s * 100 }')"

printf '\n== Loop-thread time to start a track (device open, pulse) ==\n'
"$build/bench_track_start" "$media/short.mp3" "$media/ten.mp3" "$media/hour.mp3"
for f in short ten hour; do
  hyperfine -N --warmup 2 --runs 15 --style none --export-json "$scratch/h.json" \
    "mpg123 -q -t -n 1 $media/$f.mp3" >/dev/null 2>&1
  printf 'mpg123 -t -n 1 %-9s whole process %.2f ms (median)\n' "$f.mp3" \
    "$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"]*1000)' "$scratch/h.json")"
done

printf '\n== First frame with a window (Xvfb), start to exit ==\n'
hyperfine -N --warmup 2 --runs 15 --style none --export-json "$scratch/h.json" \
  "$cadenzo --root $root --exit-after-first-frame" >/dev/null 2>&1
printf 'cadenzo --exit-after-first-frame: median %.1f ms\n' \
  "$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"]*1000)' "$scratch/h.json")"

printf '\n== Exit while playing: SIGTERM to the end of the process ==\n'
exit_time() {  # pid -> ms
  local start end
  start=$(date +%s%N)
  kill -TERM "$1"
  while kill -0 "$1" 2>/dev/null; do sleep 0.002; done
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
for player in cadenzo mpg123 mpv; do
  times=()
  for _ in 1 2 3; do
    case $player in
      cadenzo) pid=$(cadenzo_play "$media/play.mp3") ;;
      mpg123) mpg123 -q -o pulse "$media/play.mp3" >/dev/null 2>&1 & pid=$! ;;
      mpv) mpv --no-video --ao=pulse --really-quiet "$media/play.mp3" >/dev/null 2>&1 & pid=$! ;;
    esac
    sleep 2
    times+=("$(exit_time "$pid")")
    wait "$pid" 2>/dev/null || true
  done
  printf '%-8s exit: %s ms\n' "$player" "${times[*]}"
done
