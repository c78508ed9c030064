#!/usr/bin/env bash
# Installs what the project needs, builds everything and runs every test.
#   tools/run-tests.sh              release build in build/
#   tools/run-tests.sh --sanitize   AddressSanitizer + UBSan build in build-asan/,
#                                   each test program run as four processes
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
flags=(-DCMAKE_BUILD_TYPE=Release)
retry=()
if [ "${1:-}" = "--sanitize" ]; then
  build=build-asan
  flags=(-DCMAKE_BUILD_TYPE=Debug -DMURK_SANITIZE=ON -DMURK_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG=-g1
         -DMURK_TEST_SHARDS=4)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp
  # The leak checker's own tracer now and then crashes at exit ("Tracer
  # caught signal 11"), in a test program or in a game it runs, even with
  # one thread left; such a shard is run again, up to three runs in all. A
  # real failure fails all three.
  retry=(--repeat until-pass:3)
  # Its most frequent cause: SDL loads libudev for joysticks and unloads it
  # at exit, and the tracer then scans that library's stale thread-local
  # block. Without udev SDL scans /dev/input itself; no test needs a device.
  export SDL_JOYSTICK_DISABLE_UDEV=1
fi

bash tools/install-deps.sh
cmake -S . -B "$build" "${flags[@]}"
cmake --build "$build" -j"$(nproc)"
# Tests never need a sound card; GL tests need a display, provided by Xvfb.
export SDL_AUDIODRIVER=dummy
# Mesa's software rasteriser draws on the calling thread: the same pixels,
# and no helper threads competing with tests run side by side.
export LP_NUM_THREADS=0
bash tools/with-display.sh ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "${retry[@]}"
