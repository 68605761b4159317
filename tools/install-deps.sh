#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is missing.
# With --armhf (or VARNO_ARMHF=1) also the television's 32-bit ARM build's:
# the cross compiler, user-mode QEMU and the armhf -dev package of every library.
set -euo pipefail
armhf="${VARNO_ARMHF:-0}"
[ "${1:-}" = "--armhf" ] && armhf=1
packages=(cmake ninja-build g++ pkg-config ccache
  libsqlite3-dev libxml2-dev libpng-dev libjpeg-dev libminizip-dev zlib1g-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libsdl2-dev
  googletest libgtest-dev libbenchmark-dev xvfb xauth python3-minimal unifont strace
  clang libclang-rt-14-dev)
# The libraries again for armhf (no benchmark library: the ARM build has no benchmarks).
arm_libraries=(libsqlite3-dev libxml2-dev libpng-dev libjpeg-dev libminizip-dev zlib1g-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libsdl2-dev libgtest-dev)
arm_packages=(g++-arm-linux-gnueabihf qemu-user-static)
for p in "${arm_libraries[@]}"; do arm_packages+=("$p:armhf"); done

missing_of() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
apt_install() { DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "$@"; }

mapfile -t missing < <(missing_of "${packages[@]}")
arm_missing=()
if [ "$armhf" = 1 ]; then
  mapfile -t arm_missing < <(missing_of "${arm_packages[@]}")
fi
if [ ${#missing[@]} -gt 0 ] || [ ${#arm_missing[@]} -gt 0 ]; then
  if [ ${#arm_missing[@]} -gt 0 ] && ! dpkg --print-foreign-architectures | grep -qx armhf; then
    echo "adding the armhf architecture"
    $SUDO dpkg --add-architecture armhf
  fi
  $SUDO apt-get update -qq
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    apt_install "${missing[@]}"
  fi
  if [ ${#arm_missing[@]} -gt 0 ]; then
    # A library installed for both architectures must be one version in both,
    # so the native ones move to the newest version first.
    echo "upgrading the native libraries to the versions armhf gets"
    apt_install --only-upgrade "${packages[@]}" libc6 libc6-dev libstdc++6 libgcc-s1
    echo "installing: ${arm_missing[*]}"
    apt_install "${arm_missing[@]}"
  fi
fi
