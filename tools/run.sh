#!/usr/bin/env bash
# Builds Cadenzo and starts the player on its data root (first run: the default skin and the demo
# playlist). Extra arguments go to cadenzo, e.g. --headless or --root DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCADENZO_TESTS=OFF >/dev/null
cmake --build build --target cadenzo cadenzo-remote cadenzo-cfg-editor
exec ./build/cadenzo "$@"
