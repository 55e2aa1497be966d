#!/bin/sh
# Sets up, builds everything (both deliverables, tests, benchmarks) and runs all tests.
# Tests that render components need a display: the suite runs under xvfb-run.
set -eu
cd "$(dirname "$0")/.."
./scripts/build.sh
jobs="$(nproc 2>/dev/null || echo 2)"
cd build
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --no-tests=error -j "$jobs"
