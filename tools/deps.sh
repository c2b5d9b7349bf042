#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Cadenzo need, only those that
# are missing. Run as root (or with sudo available).
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config
  libsdl2-dev libmpg123-dev libfreetype-dev libpng-dev libfluidsynth-dev libsoxr-dev libpulse-dev
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  libtag1-dev libfontconfig-dev libebur128-dev libarchive-dev libturbojpeg0-dev libsqlite3-dev
  libcue-dev libsonic-dev
  fonts-dejavu-core fonts-wqy-zenhei timgm6mb-soundfont
  sox lame ffmpeg opus-tools pulseaudio pulseaudio-utils libasound2-plugins
  libgtest-dev libbenchmark-dev
  libsdbus-c++-dev dbus-daemon dbus-bin playerctl systemd
  dpkg-dev desktop-file-utils appstream man-db
  xvfb xdotool
  clang libclang-rt-14-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
