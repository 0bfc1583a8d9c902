#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the main job need.
# Installs only what is missing; runs apt-get as root or through sudo. While another program holds
# the package manager's locks (an installation or an update of the package lists running), waits
# for it, at most PARLAVOX_APT_LOCK_TIMEOUT seconds (300) in all, then gives up with apt's word on
# which lock is held and by whom.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache git
  clang libclang-rt-14-dev
  qt6-base-dev qt6-tools-dev libqt6uitools6 libqt6opengl6-dev libxkbcommon-dev qt6-qpa-plugins
  qt6-svg-dev  # the host's icon is rendered from its SVG at build time
  libzip-dev zipcmp zipmerge ziptool
  libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev locales
  xvfb xauth x11-apps imagemagick
  fonts-dejavu-core fonts-wqy-microhei xfonts-terminus
  # For the tests alone: the installed desktop entry is checked with desktop-file-validate.
  desktop-file-utils
)

# apt-get as this script runs it (through sudo too): asking nothing, and in the C locale, so that
# its lock messages can be recognised.
apt_get_command=(env DEBIAN_FRONTEND=noninteractive LC_ALL=C apt-get)
lock_message='Could not get lock|Unable to lock|Unable to acquire'
lock_timeout=${PARLAVOX_APT_LOCK_TIMEOUT:-300}
lock_retry_seconds=5

# Seconds left of the time this run may wait for locks in all (the clock starts with the first
# apt-get).
lock_time_left() {
  local left=$((lock_deadline - SECONDS))
  echo $((left > 0 ? left : 0))
}

# apt-get with the given arguments, waiting while another program holds a lock it needs. apt
# itself waits for dpkg's locks for the time left (DPkg::Lock::Timeout); the package lists' lock
# it does not wait for, so a run that failed on a lock is tried again every few seconds until the
# time is up, and then apt's own word on who holds it is repeated.
apt_get() {
  local log status said=
  : "${lock_deadline:=$((SECONDS + lock_timeout))}"
  log=$(mktemp)
  while :; do
    status=0
    "${sudo_cmd[@]}" "${apt_get_command[@]}" -o DPkg::Lock::Timeout="$(lock_time_left)" "$@" \
      2>"$log" || status=$?
    if [ "$status" -eq 0 ] || ! grep -Eq "$lock_message" "$log"; then
      cat "$log" >&2
      rm -f "$log"
      return "$status"
    fi
    if [ "$(lock_time_left)" -eq 0 ]; then
      echo "install-deps: the package manager is still locked after ${lock_timeout} s of" \
        "waiting; run this again once the other installation has finished. apt-get said:" >&2
      cat "$log" >&2
      rm -f "$log"
      return "$status"
    fi
    if [ -z "$said" ]; then
      echo "install-deps: another program holds the package manager's lock; waiting up to" \
        "$(lock_time_left) s: $(grep -m1 -E "$lock_message" "$log")" >&2
      said=1
    fi
    sleep "$lock_retry_seconds"
  done
}

main() {
  local missing=() p
  sudo_cmd=()
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done

  if [ ${#missing[@]} -eq 0 ]; then
    exit 0
  fi

  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo_cmd=(sudo)
    else
      echo "install-deps: missing packages (${missing[*]}) and neither root nor sudo" >&2
      exit 1
    fi
  fi

  echo "install-deps: installing ${missing[*]}"
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
}

# Sourced (by its test), it only defines the functions.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  main "$@"
fi
