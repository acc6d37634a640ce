#!/usr/bin/env bash
# Installs what is needed, builds the programs and the data tree, and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BENCHMARKS=OFF
cmake --build build -j "$(nproc)"
cd build/data
exec ../bin/game
