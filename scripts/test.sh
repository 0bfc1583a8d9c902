#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs
# every test, then runs each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh asan
source scripts/sanitizer-env.sh
ctest --test-dir build/asan --output-on-failure -j "${PARLAVOX_JOBS:-$(nproc)}"
scripts/fuzz.sh "${PARLAVOX_FUZZ_SECONDS:-45}"
