#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is missing.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config ccache
  libsqlite3-dev libxml2-dev libpng-dev libjpeg-dev libminizip-dev zlib1g-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libsdl2-dev
  googletest libgtest-dev libbenchmark-dev xvfb xauth python3-minimal unifont strace
  clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
