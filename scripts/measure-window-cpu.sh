#!/bin/sh
# Measures what the open window costs: the real editor at 1100 x 600 with the spectrum view
# and one side panel, a test signal flowing at the pace of a 48 kHz device, for 20 s under
# Xvfb (JUCE's software renderer). Prints the process's CPU time as a share of one core
# (goal: at most 12 %) and the message thread's share.
#
# Usage: scripts/measure-window-cpu.sh [options passed to the bench, e.g. --seconds 10 --panel off]
# Builds ./build's ovelin_window_cpu_bench first when it is missing.
set -eu
cd "$(dirname "$0")/.."

bench=build/bench/ovelin_window_cpu_bench
if [ ! -x "$bench" ]; then
    ./scripts/build.sh --target ovelin_window_cpu_bench
fi

exec xvfb-run -a -s "-screen 0 1920x1080x24" "$bench" "$@"
