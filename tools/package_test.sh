#!/usr/bin/env bash
# Proves the installation: builds Cadenzo from a copy of the source tree, installs it into a
# prefix and makes the Debian package, deletes the copy and the build, then runs the installed
# programs (the prefix first, then the package installed with apt) as a user would: --version on
# all three, and a short headless script that plays a WAV file (so the FFmpeg module is found from
# the program's own place) and the demo playlist. Leaves the machine as it found it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
work=$(mktemp -d)
installed_package=no
cleanup() {
  rm -rf "$work"
  if [ "$installed_package" = yes ]; then apt-get purge -y -qq cadenzo >/dev/null || true; fi
}
trap cleanup EXIT

git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$work" --one-top-level=source
cmake -S "$work/source" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCADENZO_TESTS=OFF -DCADENZO_BENCH=OFF >/dev/null
cmake --build "$work/build" -j "$(nproc)" >/dev/null
cmake --install "$work/build" --prefix "$work/prefix" >/dev/null
(cd "$work/build" && cpack -G DEB >/dev/null)
mv "$work"/build/cadenzo_*.deb "$work/"
# The package carries the programs' own version, a description in one piece and the CJK font.
version=$(sed -n 's/^project(cadenzo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=$(ls "$work"/cadenzo_*.deb)
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || { echo "the package's version is not $version"; exit 1; }
if dpkg-deb -f "$deb" Description | grep -q ';'; then echo "the package's description has a stray ';'"; exit 1; fi
dpkg-deb -f "$deb" Recommends | grep -q 'fonts-noto-cjk' || { echo "the package does not recommend a CJK font"; exit 1; }
rm -rf "$work/source" "$work/build"

check_installed() {  # $1: the folder holding the three programs
  local bin=$1 root="$work/root-$RANDOM"
  for program in cadenzo cadenzo-remote cadenzo-cfg-editor; do
    "$bin/$program" --version | grep -q "^$program [0-9]" || { echo "$program --version failed"; exit 1; }
  done
  mkdir -p "$root/1"
  python3 - "$root/1/tone.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(22050)
    w.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(2 * math.pi * 440 * i / 22050)))
                           for i in range(22050 * 3)))
PY
  printf '1:\\tone.wav\r\n' >"$root/1/tone.m3u"
  printf 'press 5\nwait 1\nstate %s\n' "$root/wav.json" >"$root/wav.script"
  printf 'press 5\nwait 1\nstate %s\n' "$root/demo.json" >"$root/demo.script"
  "$bin/cadenzo" --root "$root" --script "$root/wav.script" '1:\tone.m3u'
  "$bin/cadenzo" --root "$root" --script "$root/demo.script"
  python3 - "$root/wav.json" "$root/demo.json" <<'PY'
import json, sys
wav, demo = (json.load(open(p)) for p in sys.argv[1:])
assert wav["status"] == "playing" and wav["length"] == 3, wav
assert demo["status"] == "playing" and demo["length"] > 0, demo
PY
  rm -rf "$root"
}

check_installed "$work/prefix/bin"
echo "installed into a prefix: runs with the build and source folders gone"
if dpkg -s cadenzo >/dev/null 2>&1; then
  echo "a cadenzo package is installed already: the package itself is not tried"
  echo "package check skipped"
  exit 0
fi
installed_package=yes
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$work"/cadenzo_*.deb >/dev/null
check_installed /usr/bin
desktop-file-validate /usr/share/applications/cadenzo.desktop
appstreamcli validate --no-net /usr/share/metainfo/org.cadenzo.cadenzo.metainfo.xml >/dev/null
for page in cadenzo cadenzo-remote cadenzo-cfg-editor; do man -w "$page" >/dev/null; done
echo "package check passed"
