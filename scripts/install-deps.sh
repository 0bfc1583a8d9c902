#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the main job need.
# Installs only what is missing; runs apt-get as root or through sudo.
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

missing=()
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
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
