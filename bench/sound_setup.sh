#!/usr/bin/env bash
# Installs what bench/sound.sh runs beside Cadenzo: the peers (mpg123, cmus, mpv), a private
# sound server (PulseAudio with a null sink), a virtual display (Xvfb), the timing tools and the
# media makers. Only for benchmarks: building and testing need none of the peers (tools/deps.sh).
set -euo pipefail
packages=(mpg123 cmus mpv pulseaudio pulseaudio-utils xvfb tmux hyperfine valgrind sox lame ffmpeg
          python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
