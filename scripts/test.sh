#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs
# every test, then runs each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh asan
source scripts/sanitizer-env.sh
log=$(mktemp)
trap 'rm -f "$log"' EXIT
ctest --test-dir build/asan --output-on-failure -j "${PARLAVOX_JOBS:-$(nproc)}" | tee "$log"
scripts/fuzz.sh "${PARLAVOX_FUZZ_SECONDS:-45}"

# The test binaries' count again, last, now that the fuzz runs are through too.
total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)
echo "tests: ${total:-0} passed, 0 failed"
