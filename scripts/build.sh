#!/bin/sh
# Configures and builds Ovelin. Extra arguments are passed to `cmake --build` (for example
# `--target Ovelin_Standalone`).
#
#   ./scripts/build.sh [args]             ./build: Release, both deliverables, tests, benchmarks
#   ./scripts/build.sh --sanitize [args]  ./build-sanitize: clang with AddressSanitizer,
#                                         UndefinedBehaviorSanitizer and libFuzzer coverage
#                                         (JUCE included), the tests and the fuzz targets
set -eu
cd "$(dirname "$0")/.."
"./scripts/setup.sh"
export CCACHE_BASEDIR="$(cd .. && pwd)"
# The library is compiled against a precompiled header; ccache caches such objects only
# when told which differences it may ignore.
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"

if [ "${1:-}" = "--sanitize" ]; then
    shift
    # A build type of its own: neither Debug's -O0 nor Release's -O3 is added to the lean
    # -O1 the sanitizer flags bring.
    cmake -S . -B build-sanitize -G Ninja \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=Sanitize -DOVELIN_SANITIZE=ON -DOVELIN_BUILD_BENCHMARKS=OFF
    cmake --build build-sanitize "$@"
else
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
    cmake --build build "$@"
fi
