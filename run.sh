#!/usr/bin/env bash
# Builds the game alone and runs it from a working folder that links the read-only
# content and keeps the save database: in a window when there is a display,
# headless otherwise. Arguments go to the game (see platform/ovtv.h).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
source tools/ccache-env.sh
cmake -S . -B build -G Ninja "${ccache_launcher[@]}" >/dev/null
# The game and the content it runs on; ./test.sh builds the tests and benchmarks.
cmake --build build --target varno
mkdir -p run
ln -sfn "$PWD/build/content/Varno" run/Varno
ln -sfn "$PWD/build/content/PuppetShows" run/PuppetShows
cd run
exec ../build/varno "$@"
