#!/usr/bin/env bash
# Remakes the small sound files of the media tests (a few seconds each). Needs sox, lame, ffmpeg.
#   cbr.mp3     3.0 s, 44.1 kHz mono, CBR 64 kbps, ID3v2 and ID3v1 tags, Info frame
#   vbr.mp3     5.0 s, 22.05 kHz stereo, VBR, no tags, Xing frame
#   noxing.mp3  4.0 s, 32 kHz stereo, VBR without a Xing frame (the length needs a scan)
#   tone.m4a    3.5 s, 48 kHz stereo, AAC
set -euo pipefail
cd "$(dirname "$0")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
sox -n -r 44100 -c 2 "$work/a.wav" synth 3.0 sine 440 sine 660 gain -6
sox -n -r 22050 -c 2 "$work/b.wav" synth 5.0 pluck C4 pluck E4 gain -6
sox -n -r 32000 -c 2 "$work/c.wav" synth 4.0 sine 300-900 sine 500 gain -6
sox -n -r 48000 -c 2 "$work/d.wav" synth 3.5 sine 520 sine 780 gain -6
lame --quiet -b 64 --cbr --resample 44.1 -m m --tt "Test tone" --ta "Cadenzo" --add-id3v2 "$work/a.wav" cbr.mp3
lame --quiet -V 7 "$work/b.wav" vbr.mp3
lame --quiet -V 7 -t "$work/c.wav" noxing.mp3
ffmpeg -loglevel error -y -i "$work/d.wav" -c:a aac -b:a 48k tone.m4a
ls -l
