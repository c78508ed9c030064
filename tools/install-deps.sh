#!/usr/bin/env bash
# Installs every Debian package the build, the game and the tests need.
# Runs as root (or through sudo) on a fresh Debian 12 machine; safe to repeat.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang libclang-rt-14-dev
  libsdl2-dev libsdl2-mixer-dev libglew-dev libgl1-mesa-dev libgl1-mesa-dri
  libpng-dev libjpeg-dev libwebp-dev libtiff-dev zlib1g-dev
  libtinyxml2-dev libminizip-dev uthash-dev libzstd-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth
  tiled desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
