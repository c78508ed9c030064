#!/usr/bin/env bash
# Builds Murkhollow for 64-bit Windows on Debian 12 and packs it for players:
#   bash tools/build-windows.sh [--host-build DIR] [--tests]
# writes build-windows/murkhollow-VERSION-windows-x64.zip: Murkhollow/
# with murkhollow.exe (one file, no DLLs), the content, README.txt and the
# licences of what the executable holds.
#   --host-build DIR  a Release build for this machine (such as build/) whose
#                     content builders to run; default: build-windows/host,
#                     built here with only those builders
#   --tests           also cross-build the test programs
#                     (build-windows/cross/tests/tests_*.exe)
# Installs what it needs (as root or through sudo). The libraries are built
# from Debian's source packages once, into ~/.cache/murkhollow/mingw-HASH
# (tools/windows/build-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
host=""
tests=OFF
while [ $# -gt 0 ]; do
  case $1 in
    --host-build) host=$(cd "$2" && pwd); shift 2 ;;
    --tests) tests=ON; shift ;;
    *) echo "usage: tools/build-windows.sh [--host-build DIR] [--tests]" >&2; exit 2 ;;
  esac
done

bash tools/install-deps.sh
packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
          wine wine64 dpkg-dev ninja-build zip unzip)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-$(command -v ccache || true)}
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-$(command -v ccache || true)}
jobs=$(nproc)
prefix=$(bash tools/windows/build-deps.sh)
echo "Windows libraries: $prefix"

out=$root/build-windows
mkdir -p "$out"
if [ -z "$host" ]; then
  host=$out/host
  cmake -S . -B "$host" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DMURK_BENCH=OFF
  cmake --build "$host" -j"$jobs" --target murk-art murk-tiles murk-font murk-synth murk-level
fi

cross=$out/cross
cmake -S . -B "$cross" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/tools/windows/mingw-toolchain.cmake" \
  -DMURK_WINDOWS_PREFIX="$prefix" -DMURK_HOST_BUILD="$host" -DCMAKE_BUILD_TYPE=Release \
  -DMURK_BENCH=OFF -DBUILD_TESTING="$tests"
cmake --build "$cross" -j"$jobs"

# The package.
version=$(sed -n 's/^project(Murkhollow VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
stage=$out/stage
rm -rf "$stage"
mkdir -p "$stage"/Murkhollow/licenses
( cd "$cross"/game && find . -maxdepth 1 -type f ! -name '*.exe' -exec cp {} "$stage"/Murkhollow/ \; )
x86_64-w64-mingw32-strip -o "$stage"/Murkhollow/murkhollow.exe "$cross"/game/murkhollow.exe
sed 's/$/\r/' tools/windows/README.txt | sed "s/@VERSION@/$version/" > "$stage"/Murkhollow/README.txt
cp "$prefix"/licenses/*.txt "$stage"/Murkhollow/licenses/
# The compiler's runtime (GCC's libraries, under its runtime library
# exception) and MinGW-w64's (its C runtime start-up and winpthreads).
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage"/Murkhollow/licenses/gcc-runtime.txt
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$stage"/Murkhollow/licenses/mingw-w64.txt
zip=$out/murkhollow-$version-windows-x64.zip
rm -f "$zip"
( cd "$stage" && find Murkhollow | LC_ALL=C sort | zip -q -X -@ "$zip" )
echo "Wrote $zip"
