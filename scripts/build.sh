#!/bin/sh
# Configures and builds Ovelin into ./build (Release). Extra arguments are passed
# to `cmake --build` (for example `--target Ovelin_Standalone`).
set -eu
cd "$(dirname "$0")/.."
"./scripts/setup.sh"
export CCACHE_BASEDIR="$(cd .. && pwd)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build "$@"
