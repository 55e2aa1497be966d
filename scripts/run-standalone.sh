#!/bin/sh
# Sets up, builds and starts the standalone program.
set -eu
cd "$(dirname "$0")/.."
./scripts/build.sh --target Ovelin_Standalone
exec ./build/Ovelin_artefacts/Release/Standalone/Ovelin "$@"
