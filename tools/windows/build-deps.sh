#!/usr/bin/env bash
# Builds the game's libraries for 64-bit Windows from Debian's own source
# packages, as static archives, into a folder outside the checkout:
#   tools/windows/build-deps.sh        prints the folder (the prefix) when done
# The folder is ~/.cache/murkhollow/mingw-HASH (or $MURK_CACHE/mingw-HASH),
# HASH naming the source versions and this script and the toolchain file; a
# folder that is already complete is used as it is.
# Sources come through a private apt state (deb-src entries made from this
# machine's own apt sources); the system's apt configuration is not touched.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${MURK_CACHE:-$HOME/.cache/murkhollow}
jobs=$(nproc)

# Source package of each library (minizip is part of zlib's).
sources=(zlib libpng1.6 libjpeg-turbo libwebp tiff libzstd tinyxml2 glew libsdl2 libsdl2-mixer)
# Two come as sources in Debian's binary packages already: uthash (headers
# only) and GoogleTest (/usr/src/googletest, for the test programs).
for p in uthash-dev googletest; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
    { echo "build-deps: install $p first (tools/install-deps.sh)" >&2; exit 1; }
done

# --- The private apt state: the same archives, as deb-src.
apt_dir=$cache/apt
mkdir -p "$apt_dir"/lists/partial "$apt_dir"/archives/partial "$apt_dir"/sources.list.d "$apt_dir"/preferences.d
: > "$apt_dir"/sources.list
rm -f "$apt_dir"/sources.list.d/*
for f in /etc/apt/sources.list.d/*.sources; do
  [ -e "$f" ] || continue
  sed -e 's/^Types:.*/Types: deb-src/' "$f" > "$apt_dir/sources.list.d/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -e "$f" ] || continue
  sed -n -e 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >> "$apt_dir"/sources.list
done
apt_opts=(-o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
          -o Dir::Etc::PreferencesParts="$apt_dir/preferences.d"
          -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir" -o Dir::Cache::Archives="$apt_dir/archives"
          -o Dir::State::Status=/var/lib/dpkg/status -o APT::Sandbox::User=root)
# Each source package is fetched once into $cache/sources and kept; its
# version is recorded beside it. The newest version that the archive serves
# is taken (an archive may list a version whose files it does not hold).
downloads=$cache/sources
mkdir -p "$downloads"
updated=""
versions=""
for s in "${sources[@]}"; do
  if [ ! -s "$downloads/$s.version" ] || [ ! -e "$downloads/$(cat "$downloads/$s.version")" ]; then
    if [ -z "$updated" ]; then
      apt-get "${apt_opts[@]}" -q update >&2
      updated=yes
    fi
    got=""
    for v in $(apt-cache "${apt_opts[@]}" showsrc "$s" | awk '/^Version:/ {print $2}' | sort -u -V -r); do
      if (cd "$downloads" && apt-get "${apt_opts[@]}" -q source --download-only "$s=$v" >&2); then
        got=$v
        break
      fi
    done
    [ -n "$got" ] || { echo "build-deps: cannot fetch the source of $s" >&2; exit 1; }
    # The .dsc's name: the version without its epoch.
    echo "${s}_${got#*:}.dsc" > "$downloads/$s.version"
  fi
  versions+="$(cat "$downloads/$s.version") "
done
hash=$( (echo "$versions"; dpkg-query -W uthash-dev googletest; x86_64-w64-mingw32-g++-posix --version | head -n1; cat "$0" "$here/mingw-toolchain.cmake") | sha256sum | cut -c1-16)
prefix=$cache/mingw-$hash
if [ -e "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work=$cache/work-$hash
# Folders of builds that never completed go; complete ones of other
# versions stay until removed by hand.
for old in "$cache"/mingw-*; do
  [ -e "$old/.complete" ] || rm -rf "$old"
done
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"/{include,lib/pkgconfig}
cd "$work"
for s in "${sources[@]}"; do
  dpkg-source --no-check -x "$downloads/$(cat "$downloads/$s.version")" "$work/$s-src" >&2
done
src() { echo "$work/$1-src"; }

toolchain=$here/mingw-toolchain.cmake
export MURK_WINDOWS_PREFIX=$prefix
cmake_lib() {
  local dir=$1; shift
  cmake -S "$dir" -B "$dir/build-mingw" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POLICY_DEFAULT_CMP0074=NEW -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" >&2
  cmake --build "$dir/build-mingw" -j"$jobs" >&2
  cmake --install "$dir/build-mingw" >&2
}
cc=x86_64-w64-mingw32-gcc-posix

# zlib and minizip: compiled file by file, static only (Debian's source
# has neither the Windows makefile nor a build for minizip).
z=$(src zlib)
( cd "$z"
  objs=()
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    $cc -O2 -c $f.c -o $f.o & objs+=($f.o)
    [ $(jobs -r | wc -l) -lt "$jobs" ] || wait -n
  done
  wait
  x86_64-w64-mingw32-ar rcs "$prefix"/lib/libz.a "${objs[@]}" )
cp "$z"/zlib.h "$z"/zconf.h "$prefix"/include/
zver=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$z"/zlib.h)
cat > "$prefix"/lib/pkgconfig/zlib.pc <<PC
prefix=$prefix
Name: zlib
Description: zlib compression library
Version: $zver
Libs: -L\${prefix}/lib -lz
Cflags: -I\${prefix}/include
PC
mkdir -p "$prefix"/include/minizip
( cd "$z"/contrib/minizip
  for f in ioapi unzip zip iowin32 mztools; do $cc -O2 -I"$prefix"/include -c $f.c -o $f.o; done
  x86_64-w64-mingw32-ar rcs "$prefix"/lib/libminizip.a ioapi.o unzip.o zip.o iowin32.o mztools.o
  cp ioapi.h unzip.h zip.h iowin32.h mztools.h crypt.h "$prefix"/include/minizip/ ) >&2
cat > "$prefix"/lib/pkgconfig/minizip.pc <<PC
prefix=$prefix
Name: minizip
Description: zip archives through zlib
Version: $zver
Requires: zlib
Libs: -L\${prefix}/lib -lminizip
Cflags: -I\${prefix}/include/minizip
PC

cmake_lib "$(src libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
# The SIMD code wants nasm and the game draws no JPEG: plain C decoding.
cmake_lib "$(src libjpeg-turbo)" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
cmake_lib "$(src libwebp)" -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
  -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF \
  -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF -DWEBP_BUILD_LIBWEBPMUX=OFF
cmake_lib "$(src tiff)" -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF \
  -Djbig=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Dlerc=OFF -Dlibdeflate=OFF -Djpeg=ON -Dzlib=ON -Dcxx=OFF \
  -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
cmake_lib "$(src libzstd)/build/cmake" -DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_STATIC=ON \
  -DZSTD_BUILD_TESTS=OFF -DZSTD_MULTITHREAD_SUPPORT=OFF
cmake_lib "$(src tinyxml2)" -Dtinyxml2_BUILD_TESTING=OFF -DBUILD_TESTING=OFF
cp /usr/include/ut*.h "$prefix"/include/
# GLEW's package names GLU, which Windows has as glu32.
cat > "$prefix"/lib/pkgconfig/glu.pc <<PC
Name: glu
Description: the OpenGL utility library of Windows
Version: 9.0
Libs: -lglu32 -lopengl32
PC
cmake_lib "$(src glew)/build/cmake" -DBUILD_UTILS=OFF -Dglew-cmake_BUILD_SHARED=OFF
# The static library's users must say so, or they look for it in a DLL.
sed -i 's/^Cflags: \(.*\)$/Cflags: \1 -DGLEW_STATIC/' "$prefix"/lib/pkgconfig/glew.pc
cmake_lib "$(src libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
cmake_lib "$(src libsdl2-mixer)" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVPACK=OFF \
  -DSDL2MIXER_GME=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF
cp -r /usr/src/googletest "$work"/googletest-src
# SDL2_mixer's CMake build writes no pkg-config file.
cat > "$prefix"/lib/pkgconfig/SDL2_mixer.pc <<PC
prefix=$prefix
Name: SDL2_mixer
Description: mixer library for SDL2
Version: $(sed 's/^[^_]*_\([0-9.]*\).*/\1/' "$downloads"/libsdl2-mixer.version)
Requires: sdl2
Libs: -L\${prefix}/lib -lSDL2_mixer
Cflags: -I\${prefix}/include/SDL2
PC
cmake_lib "$(src googletest)" -DINSTALL_GTEST=ON -Dgtest_force_shared_crt=ON

# The licences of what the game ships, for the package.
mkdir -p "$prefix"/licenses
for s in "${sources[@]}"; do
  d=$(src "$s")
  cp "$d"/debian/copyright "$prefix/licenses/$s.txt"
done
cp /usr/share/doc/uthash-dev/copyright "$prefix"/licenses/uthash.txt
echo "$versions" > "$prefix"/versions.txt
rm -rf "$work"
touch "$prefix"/.complete
echo "$prefix"
