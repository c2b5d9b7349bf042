#!/usr/bin/env bash
# Makes the demo tracks that a new user's drive 0 gets in Sounds\: a few short tunes synthesised
# by tools/demo_tracks.py, given a little room with sox, encoded to small MP3 files with lame
# (each with an ID3v1 tag: title, artist "Cadenzo"), and the playlist Playlist.m3u that lists them
# as phone paths with CR LF line ends.
#
# Usage: tools/make_demo_tracks.sh [OUTDIR]   (default: assets/sounds)
# Needs python3, sox and lame (Debian packages of the same names).
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-assets/sounds}"
for tool in python3 sox lame; do
  command -v "$tool" >/dev/null || { echo "make_demo_tracks: $tool is missing" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 tools/demo_tracks.py "$work/raw"
mkdir -p "$out"

year="$(date +%Y)"
playlist="$out/Playlist.m3u"
printf '#EXTM3U\r\n' >"$playlist"
for wav in "$work"/raw/*.wav; do
  name="$(basename "$wav" .wav)"
  sox "$wav" "$work/room.wav" gain -3 reverb 30 50 60 gain -n -1
  lame --quiet -V 6 --resample 44.1 \
    --tt "$name" --ta "Cadenzo" --tl "Cadenzo demo" --ty "$year" --tg "Instrumental" \
    --add-id3v2 "$work/room.wav" "$out/$name.mp3"
  printf '0:\\Sounds\\%s.mp3\r\n' "$name" >>"$playlist"
done
ls -l "$out"
