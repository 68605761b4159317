#!/usr/bin/env bash
# Builds everything and runs every test (headless: no display needed).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
source tools/ccache-env.sh
cmake -S . -B build -G Ninja -DVARNO_BUILD_TESTS=ON "${ccache_launcher[@]}" >/dev/null
cmake --build build
cd build
ctest --output-on-failure -j"$(nproc)" --timeout 300
