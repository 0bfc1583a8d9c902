#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and runs the main job: the
# reference host loading, registering, initialising and unloading the plug-in.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh release tewhost parlavox
exec build/release/bin/tewhost "$@"
