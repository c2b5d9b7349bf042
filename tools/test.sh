#!/usr/bin/env bash
# Builds Cadenzo with warnings as errors and runs every test; then the same tests again in a
# build with the address and undefined-behaviour sanitizers; then each fuzz target briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
jobs=$(nproc)
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCADENZO_WERROR=ON >/dev/null
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCADENZO_WERROR=ON \
  -DCADENZO_SANITIZE=ON -DCADENZO_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

# The installation: a prefix install and the Debian package, run with the build and source gone.
bash tools/package_test.sh

# Every fuzz target briefly on its corpus, under the same sanitizers: a finding fails CI.
# tools/fuzz.sh runs them for longer on demand.
bash tools/fuzz.sh --seconds 20 --jobs "$jobs"
