#!/usr/bin/env bash
# Installs what is missing, builds the release host and plug-in, and runs the main job:
#   - on a display (DISPLAY or WAYLAND_DISPLAY set): the host, for a person to use, with the
#     embedded network's members acting on their own;
#   - without one: the demo (share/tewhost/demo/demo.tews of the build tree) headless, in a
#     profile of its own that is removed afterwards; what the script prints is the demo's report.
# Options go to tewhost. Without a display, --script, --once or --help run instead of the demo, and
# --profile keeps the demo's data in the folder given.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh release tewhost parlavox
host=build/release/bin/tewhost

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$host" "$@"
fi

own_run='' own_profile=''
for arg in "$@"; do
  case "$arg" in
    --script | --script=* | --once | --help | -h) own_run=1 ;;
    --profile | --profile=*) own_profile=1 ;;
  esac
done
[ -z "$own_run" ] || exec "$host" "$@"
demo=build/release/share/tewhost/demo/demo.tews
[ -z "$own_profile" ] || exec "$host" --script "$demo" "$@"

profile=$(mktemp -d "${TMPDIR:-/tmp}/parlavox-demo.XXXXXX")
trap 'rm -rf "$profile"' EXIT
status=0
"$host" --profile "$profile" --script "$demo" "$@" || status=$?
echo "run.sh: the demo ran in the profile $profile, now removed (exit status $status)"
exit "$status"
