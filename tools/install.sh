#!/usr/bin/env bash
# Builds Cadenzo's Debian package and installs it with apt, which brings in what it depends on.
# Run as root (or with sudo available). `apt remove cadenzo` takes it away again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCADENZO_TESTS=OFF \
  -DCADENZO_BENCH=OFF >/dev/null
cmake --build build-package -j "$(nproc)"
(cd build-package && rm -f cadenzo_*.deb && cpack -G DEB >/dev/null)
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y "$PWD"/build-package/cadenzo_*.deb
echo "Installed: run 'cadenzo', or start Cadenzo from the desktop's menu."
