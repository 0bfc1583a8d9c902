#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time (seconds, default 60)
# on its seed corpus. Any crash, leak or undefined behaviour fails the run, and so does a target
# that leaves anything behind in its temporary folder (TMPDIR, a fresh one for each target).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

scripts/build.sh fuzz
source scripts/sanitizer-env.sh

shopt -s nullglob
found=0
for fuzzer in build/fuzz/bin/*_fuzz; do
  name=$(basename "$fuzzer")
  found=1
  corpus_seed="fuzz/corpus/${name%_fuzz}"
  work=$(mktemp -d)
  temp=$(mktemp -d)
  [ -d "$corpus_seed" ] && cp -r "$corpus_seed"/. "$work"/
  echo "fuzz: $name for ${seconds}s"
  TMPDIR="$temp" "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$work" 2>&1 | tail -n 12
  status=${PIPESTATUS[0]}
  left=$(ls -A "$temp")
  rm -rf "$work" "$temp"
  if [ "$status" -ne 0 ]; then
    echo "fuzz: $name FAILED (exit $status)" >&2
    exit 1
  fi
  if [ -n "$left" ]; then
    echo "fuzz: $name FAILED: it left files in its temporary folder: $left" >&2
    exit 1
  fi
done
[ "$found" -eq 1 ] || echo "fuzz: no fuzz targets built"
