#!/usr/bin/env bash
# The game for the television: a 32-bit ARMv7 (armhf) build in build-armhf/,
# cross-compiled, its content made by its own tools under user-mode QEMU.
#
#   tools/armhf.sh          the game and its content (build-armhf/varno,
#                           build-armhf/content/Varno)
#   tools/armhf.sh tests    the same with every test built
#   tools/armhf.sh check    the tests CI runs under QEMU (docs/testing.md)
#   tools/armhf.sh all      every test under QEMU, end-to-end runs included
#
# Each first installs what it needs (tools/install-deps.sh --armhf).
set -euo pipefail
cd "$(dirname "$0")/.."
what="${1:-game}"
tools/install-deps.sh --armhf
source tools/ccache-env.sh
tests=OFF
[ "$what" != game ] && tests=ON
# A native build beside it (./test.sh's build/) is what its content must equal.
native=()
[ -d build/content ] && native=(-DVARNO_NATIVE_BUILD_DIR="$PWD/build")
cmake -S . -B build-armhf -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/tools/armhf/toolchain.cmake" \
  -DVARNO_BUILD_TESTS=$tests -DVARNO_BUILD_BENCH=OFF "${native[@]}" "${ccache_launcher[@]}" >/dev/null
jobs=()
[ -n "${VARNO_JOBS:-}" ] && jobs=(-j"$VARNO_JOBS")
if [ "$what" = game ]; then
  cmake --build build-armhf "${jobs[@]}" --target varno
  exit 0
fi
cmake --build build-armhf "${jobs[@]}"
cd build-armhf
parallel="${VARNO_JOBS:-$(nproc)}"
case "$what" in
  tests) ;;
  check)
    labels=$(sed 's/#.*//' ../tools/armhf/ci-labels.txt | tr -s ' \n' '\n' | grep . | paste -sd'|')
    ctest --output-on-failure --no-label-summary -j"$parallel" --timeout 900 -L "^($labels)\$" ;;
  all) ctest --output-on-failure --no-label-summary -j"$parallel" --timeout 1800 ;;
  *) echo "tools/armhf.sh: unknown: $what (game, tests, check or all)" >&2; exit 2 ;;
esac
