#!/usr/bin/env bash
# Fuzzes the battlefield file reader with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer. Usage: scripts/fuzz-world.sh [seconds] [work directory]
# The work directory keeps the binary, the corpus and any crash files (default build-fuzz-world).
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN=${1:-60}
WORK=${2:-build-fuzz-world}
mkdir -p "$WORK/corpus" "$WORK/seeds" "$WORK/artifacts" "$WORK/tmp"

clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -Isrc src/world/*.cpp src/render/Sprite.cpp src/platform/FileSearch.cpp fuzz/world/LoadBattlefieldFuzz.cpp \
  -o "$WORK/fuzz_load_battlefield"

# Seeds: an empty battlefield, one with every feature, and a few broken ones.
printf '0 0 0 0 0 0 4294967295 1 1 1Graphics/default' > "$WORK/seeds/empty.bfd"
printf '%s' '4 3 2 1 2 1 0 0 -1 -12 -30 -13408615 100 0 -2130771968 50 -60 0 1 2 3 0 1 1 2 4 3 1 0 0 1 3 4 2 1 2 10 -20 45 3 -5 7 -30 15 200 -100 0 0 10 -50 -7 -3 300 -200 4294967295 2 1 2Graphics/snow' > "$WORK/seeds/everything.bfd"
printf '3 1 0 0 0 0 0 0 -1 10 0 -1 0 10 -1 1 2 4 0 1 1 4294967295 1 1 1Graphics/default' > "$WORK/seeds/badvertex.bfd"
printf '6 4 0 0 1 1 0 0 -1 100 0 -1 100 -50 -1 0 -50 -1 50 -80 -1 50 20 -1 1 2 3 0 1 1 1 3 4 1 0 2 4 3 5 2 1 0 1 2 6 0 0 1 50 -60 70 -100 4278190080 1 1 2 Graphics/jungle' > "$WORK/seeds/hill.bfd"

export ASAN_OPTIONS=detect_leaks=1
# The target goes through real files; keep them in memory when the machine allows it.
if SCRATCH=$(mktemp -d /dev/shm/velmora-fuzz-world.XXXXXX 2>/dev/null); then
  trap 'rm -rf "$SCRATCH"' EXIT
else
  SCRATCH="$(cd "$WORK/tmp" && pwd)"
fi
export TMPDIR="$SCRATCH"
"$WORK/fuzz_load_battlefield" "$WORK/corpus" "$WORK/seeds" -max_total_time="$SECONDS_TO_RUN" \
  -max_len=4096 -timeout=10 -artifact_prefix="$WORK/artifacts/" -print_final_stats=1
