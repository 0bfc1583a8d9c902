#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the main job need.
# Installs only what is missing; runs apt-get as root or through sudo. While another program holds
# the package manager's locks (an installation or an update of the package lists running), waits
# for it, at most PARLAVOX_APT_LOCK_TIMEOUT seconds (300) in all, then gives up saying who holds
# which lock.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache git
  clang libclang-rt-14-dev
  qt6-base-dev qt6-tools-dev libqt6uitools6 libqt6opengl6-dev libxkbcommon-dev qt6-qpa-plugins
  libzip-dev zipcmp zipmerge ziptool
  libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev locales
  xvfb xauth x11-apps imagemagick
  fonts-dejavu-core fonts-wqy-microhei xfonts-terminus
)

# The package manager's locks: dpkg's front end and database, the package lists, the archives.
apt_lock_files=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock
  /var/cache/apt/archives/lock)
lock_timeout=${PARLAVOX_APT_LOCK_TIMEOUT:-300}

# The process id that holds a lock on file (apt and dpkg take fcntl locks, which /proc/locks
# lists by device and inode), or nothing when the file is free or missing.
lock_holder() {
  local file=$1 dev ino id fields i
  [ -e "$file" ] || return 0
  read -r dev ino < <(stat -L -c '%d %i' "$file") || return 0
  id=$(printf '%02x:%02x:%d' $((((dev >> 8) & 0xfff) | ((dev >> 32) & ~0xfff))) \
    $(((dev & 0xff) | ((dev >> 12) & ~0xff))) "$ino")
  while read -r -a fields; do
    for ((i = 1; i < ${#fields[@]}; i++)); do
      if [ "${fields[i]}" = "$id" ]; then
        echo "${fields[i - 1]}"
        return 0
      fi
    done
  done </proc/locks
}

# The first lock that is held, as "FILE PID", or nothing.
held_lock() {
  local file pid
  for file in "${apt_lock_files[@]}"; do
    pid=$(lock_holder "$file")
    if [ -n "$pid" ]; then
      echo "$file $pid"
      return 0
    fi
  done
}

# Seconds left of the time this run may wait for locks in all (the clock starts with the first
# wait).
lock_time_left() {
  local left=$((lock_deadline - SECONDS))
  echo $((left > 0 ? left : 0))
}

# Returns once no lock is held; fails with a message when one still is at the time limit.
wait_for_package_manager() {
  local held file pid name said=
  : "${lock_deadline:=$((SECONDS + lock_timeout))}"
  while held=$(held_lock) && [ -n "$held" ]; do
    read -r file pid <<<"$held"
    name=$(cat "/proc/$pid/comm" 2>/dev/null || echo "unknown")
    if [ "$(lock_time_left)" -eq 0 ]; then
      echo "install-deps: another package manager still holds $file (process $pid, $name)" \
        "after ${lock_timeout} s of waiting; run this again once it has finished" >&2
      return 1
    fi
    if [ -z "$said" ]; then
      echo "install-deps: waiting up to $(lock_time_left) s for another package manager:" \
        "$file is held by process $pid ($name)" >&2
      said=1
    fi
    sleep 1
  done
}

# apt-get with the given arguments once the locks are free. dpkg's lock taken in between is
# waited for by apt itself for the time left; a lock taken by the time apt-get failed is waited
# for again and apt-get run again.
apt_get() {
  local status
  while :; do
    wait_for_package_manager || return 1
    status=0
    "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout="$(lock_time_left)" "$@" || status=$?
    if [ "$status" -eq 0 ] || [ -z "$(held_lock)" ] || [ "$(lock_time_left)" -eq 0 ]; then
      return "$status"
    fi
  done
}

main() {
  local missing=() p
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done

  if [ ${#missing[@]} -eq 0 ]; then
    exit 0
  fi

  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo_cmd=(sudo)
    else
      echo "install-deps: missing packages (${missing[*]}) and neither root nor sudo" >&2
      exit 1
    fi
  fi

  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
}

# Sourced (by its test), it only defines the functions.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  main "$@"
fi
