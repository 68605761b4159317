#!/usr/bin/env bash
# Builds the game and runs it from a working folder that links the read-only
# content and keeps the save database.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build
if [ ! -x build/varno ]; then
  echo "The engine libraries built; the game has no program entry yet, so there is nothing to run."
  exit 0
fi
mkdir -p run
ln -sfn "$PWD/build/content/Varno" run/Varno
cd run
exec ../build/varno "$@"
