#!/usr/bin/env bash
# Installs what the project needs, builds the game and starts it.
# Extra arguments go to the game (for example --frames 600 --screenshot out.png).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target murkhollow
cd build/game
exec bash ../../tools/with-display.sh ./murkhollow "$@"
