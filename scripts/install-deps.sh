#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with.
# Quiet and quick when everything is already there.
set -euo pipefail

packages=(
  cmake ninja-build clang libclang-rt-14-dev g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libnanoflann-dev
  libcgal-dev
  libgmp-dev
  libmpfr-dev
  gdal-bin
  libmeshoptimizer-dev
  libsqlite3-dev sqlite3 zlib1g-dev libtinyxml-dev libglew-dev
  libgl-dev libglx-dev libgl1-mesa-dri libglx-mesa0 libpng-dev
  libegl-dev
  libegl-mesa0
  libgtk-3-dev gettext
  xvfb xdotool x11-utils imagemagick
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  sudo=sudo
else
  sudo=
fi
echo "installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
