#!/usr/bin/env bash
# Configures and builds one configuration of the tree (all of it, or the targets named after the
# configuration):
#   release  optimised build for the main job and the benchmarks   (build/release)
#   asan     AddressSanitizer + UndefinedBehaviorSanitizer, tests   (build/asan)
#   fuzz     clang with libFuzzer and the sanitizers, fuzz targets  (build/fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."

config=${1:-release}
shift || true
targets=()
for t in "$@"; do targets+=(--target "$t"); done
jobs=${PARLAVOX_JOBS:-$(nproc)}
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)

case "$config" in
  release)
    cmake -S . -B build/release "${generator[@]}" -DCMAKE_BUILD_TYPE=Release ;;
  asan)
    cmake -S . -B build/asan "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DPARLAVOX_SANITIZE=ON ;;
  fuzz)
    CC=clang CXX=clang++ cmake -S . -B build/fuzz "${generator[@]}" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARLAVOX_FUZZ=ON -DPARLAVOX_TESTS=OFF \
      -DPARLAVOX_BENCH=OFF ;;
  *)
    echo "build.sh: unknown configuration '$config' (release, asan or fuzz)" >&2
    exit 2 ;;
esac
cmake --build "build/$config" -j "$jobs" "${targets[@]}"
