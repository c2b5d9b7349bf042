#!/usr/bin/env bash
# Makes docs/skins.png: every bundled skin's main screen, side by side, with the demo playlist
# playing.   bash docs/skins.sh [BUILD_DIR]   (default: build)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
inputs=()
for skin in "$top/assets/skin" "$top"/assets/skins/*/; do
  name=$(basename "$skin")
  "$build/cadenzo" --root "$work/root" --skin-preview "$skin" "$work/$name.png"
  inputs+=(-i "$work/$name.png")
done
ffmpeg -y -v error "${inputs[@]}" -filter_complex "hstack=inputs=$((${#inputs[@]} / 2))" \
  "$top/docs/skins.png"
echo "docs/skins.png: $((${#inputs[@]} / 2)) skins"
