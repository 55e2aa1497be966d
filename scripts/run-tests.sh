#!/bin/sh
# Sets up, builds and runs everything CI checks:
#   1. the Release build (both deliverables, tests, benchmarks) and all its tests, then the
#      network tests four more times over, many at once, as they once failed under load;
#   2. the checking build (the same tests compiled again with clang, AddressSanitizer and
#      UndefinedBehaviorSanitizer, JUCE included) and all its tests;
#   3. every libFuzzer target of tests/fuzz for a fixed time, from its committed seed corpus.
# Tests that render components need a display: the suites run under xvfb-run.
# OVELIN_TESTS=release runs step 1 only (quick iterations). Any failure stops the script.
set -eu
cd "$(dirname "$0")/.."

# The run's own temporary folder: everything the run puts where temporary files go (the
# compilers' files, xvfb-run's authority file, each test process's temporary HOME, the fuzz
# targets' new inputs) lands in it, and it goes when the run ends, however it ends. Other
# runs on the machine, of this account or another, meet none of it.
run_dir="$(mktemp -d "${TMPDIR:-/tmp}/ovelin-run-XXXXXX")"
trap 'rm -rf "$run_dir"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
export TMPDIR="$run_dir"

jobs="$(nproc 2>/dev/null || echo 2)"
# Seconds each fuzz target runs; a crash, a leak, a broken check or a slow input (10 s of
# CPU time, tests/fuzz/FuzzSupport.h) fails, and an input still running after a minute of
# wall time counts as hung: a busy machine slows the inputs down, but not by that much.
fuzz_seconds="${OVELIN_FUZZ_SECONDS:-30}"

# -noreset: the server resets (forgetting every atom) whenever its last client leaves, which
# happens between tests; a test process starting at that moment could find the window-manager
# atoms gone, and JUCE then sent atom 0 in a window property (BadAtom, seen once in CI).
in_display() {
    xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$@"
}

./scripts/build.sh
(cd build && in_display ctest --output-on-failure --no-tests=error -j "$jobs")
(cd build && in_display ctest --output-on-failure --no-tests=error -L network \
    -j "$((jobs * 4))" --repeat until-fail:4)

if [ "${OVELIN_TESTS:-all}" = "release" ]; then
    exit 0
fi

./scripts/build.sh --sanitize
(cd build-sanitize && in_display ctest --output-on-failure --no-tests=error -j "$jobs")

work="$run_dir/fuzz"
mkdir "$work"
for corpus in tests/fuzz/corpus/*/; do
    name="$(basename "$corpus")"
    mkdir -p "$work/$name"
    echo "fuzz: $name for ${fuzz_seconds} s"
    # New inputs go to the scratch folder; the committed corpus is only read.
    if ! "build-sanitize/tests/fuzz/ovelin_fuzz_$name" -max_total_time="$fuzz_seconds" -timeout=60 \
        -rss_limit_mb=4096 -max_len=65536 -artifact_prefix="$work/$name-" -print_final_stats=1 \
        "$work/$name" "$corpus" > "$work/$name.log" 2>&1; then
        cat "$work/$name.log"
        # The input that failed, so that it can be turned back into a file and replayed
        # (`base64 -d > input; build-sanitize/tests/fuzz/ovelin_fuzz_<name> input`).
        for input in "$work/$name-"*; do
            [ -f "$input" ] && echo "fuzz: failing input $(basename "$input"), base64:" && base64 -w 0 "$input" && echo
        done
        echo "fuzz: $name FAILED"
        exit 1
    fi
    tail -n 12 "$work/$name.log"
done
echo "All suites and fuzz runs passed."
