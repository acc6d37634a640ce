#!/usr/bin/env bash
# Builds and runs the libFuzzer harnesses of every reader of outside input (clang, AddressSanitizer
# and UndefinedBehaviorSanitizer), one after another.
#
#   scripts/fuzz.sh [SECONDS] [HARNESS...]
#
# SECONDS per harness (default 60); HARNESS names from fuzz/ (default: all of them). Run as long
# as wanted, e.g. `scripts/fuzz.sh 3600 font image`. VELMORA_FUZZ_WORK (default build-fuzz) keeps
# per harness the binary, the seeds, the growing corpus, the log and any crash, timeout or
# out-of-memory input; VELMORA_FUZZ_JOBS (default 1) runs that many fuzzing processes per harness.
# A failing harness prints the input that failed (as hex) and the script exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN=${1:-60}
shift || true
ALL=(world settings playlist wav ogg image font maplisting theme)
ALL+=(replay controls net)
if (($# > 0)); then HARNESSES=("$@"); else HARNESSES=("${ALL[@]}"); fi
WORK=${VELMORA_FUZZ_WORK:-build-fuzz}
JOBS=${VELMORA_FUZZ_JOBS:-1}
mkdir -p "$WORK"
WORK="$(cd "$WORK" && pwd)"

CXX=${CXX_FUZZ:-clang++}
FLAGS=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -Isrc)
WORLD_SOURCES=(src/world/*.cpp src/render/Sprite.cpp src/platform/FileSearch.cpp src/platform/SafeFile.cpp)

# The seeds, made by the project's own writers (plain build, no sanitizers).
if [[ ! -x "$WORK/make-seeds" || fuzz/seeds/MakeSeeds.cpp -nt "$WORK/make-seeds" ]]; then
  "$CXX" -std=c++20 -O1 -Isrc fuzz/seeds/MakeSeeds.cpp tests/audio/OggFile.cpp -o "$WORK/make-seeds" \
    src/replay/ReplayFile.cpp src/platform/SafeFile.cpp src/net/Messages.cpp $(pkg-config --cflags --libs libzstd) \
    $(pkg-config --cflags --libs vorbisenc vorbisfile vorbis ogg)
fi
rm -rf "$WORK/seeds"
"$WORK/make-seeds" "$WORK/seeds"

build() {
  local name=$1 out=$2
  case $name in
    world) "$CXX" "${FLAGS[@]}" "${WORLD_SOURCES[@]}" fuzz/world/LoadBattlefieldFuzz.cpp -o "$out" ;;
    maplisting) "$CXX" "${FLAGS[@]}" "${WORLD_SOURCES[@]}" fuzz/maplisting/MapListingFuzz.cpp -o "$out" ;;
    settings) "$CXX" "${FLAGS[@]}" src/app/Config.cpp src/platform/SafeFile.cpp fuzz/settings/ConfigFuzz.cpp -o "$out" ;;
    playlist) "$CXX" "${FLAGS[@]}" src/audio/Playlist.cpp src/platform/SafeFile.cpp fuzz/playlist/PlaylistFuzz.cpp -o "$out" ;;
    wav) "$CXX" "${FLAGS[@]}" src/platform/audio/WavFile.cpp src/platform/SafeFile.cpp fuzz/wav/WavFuzz.cpp -o "$out" ;;
    ogg) "$CXX" "${FLAGS[@]}" src/audio/MusicPlayer.cpp src/platform/SafeFile.cpp fuzz/ogg/OggFuzz.cpp -o "$out" \
           $(pkg-config --cflags --libs vorbisfile vorbis ogg) ;;
    image) "$CXX" "${FLAGS[@]}" $(pkg-config --cflags stb) src/platform/real/ImageFile.cpp src/platform/SafeFile.cpp \
             fuzz/image/ImageFuzz.cpp -o "$out" ;;
    font) "$CXX" "${FLAGS[@]}" src/platform/real/FontLibrary.cpp src/platform/real/GlyphBitmap.cpp \
            fuzz/font/FontFuzz.cpp -o "$out" $(pkg-config --cflags --libs freetype2 fontconfig) ;;
    theme) "$CXX" "${FLAGS[@]}" $(pkg-config --cflags stb) src/app/GraphicsTheme.cpp src/render/*.cpp \
             src/platform/real/ImageFile.cpp src/platform/SafeFile.cpp src/platform/FileSearch.cpp \
             src/world/BattlefieldFile.cpp src/world/Terrain.cpp src/world/PolygonColumns.cpp src/world/TerrainDraw.cpp \
             src/world/Overlays.cpp src/world/MapObjects.cpp fuzz/theme/ThemeFuzz.cpp -o "$out" ;;
    controls) "$CXX" "${FLAGS[@]}" src/input/Bindings.cpp src/platform/SafeFile.cpp fuzz/controls/ControlsFuzz.cpp -o "$out" ;;
    replay) "$CXX" "${FLAGS[@]}" src/replay/ReplayFile.cpp src/replay/SharedRandom.cpp src/platform/SafeFile.cpp fuzz/replay/ReplayFuzz.cpp \
              -o "$out" $(pkg-config --cflags --libs libzstd) ;;
    net) "$CXX" "${FLAGS[@]}" src/net/Messages.cpp src/net/RateLimit.cpp src/net/Lockstep.cpp src/replay/SharedRandom.cpp \
           src/net/BattlefieldTransfer.cpp src/platform/SafeFile.cpp fuzz/net/NetFuzz.cpp -o "$out" ;;
    *) echo "fuzz.sh: no harness named $name" >&2; return 2 ;;
  esac
}

export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1
# The targets go through real files; keep them in memory when the machine allows it.
if SCRATCH=$(mktemp -d /dev/shm/velmora-fuzz.XXXXXX 2>/dev/null); then
  trap 'rm -rf "$SCRATCH"' EXIT
else
  SCRATCH=$(mktemp -d)
  trap 'rm -rf "$SCRATCH"' EXIT
fi
export TMPDIR="$SCRATCH"

failed=0
for name in "${HARNESSES[@]}"; do
  dir="$WORK/$name"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  build "$name" "$dir/fuzz_$name"
  dict=()
  [[ -f fuzz/dict/$name.dict ]] && dict=(-dict="$PWD/fuzz/dict/$name.dict")
  parallel=()
  ((JOBS > 1)) && parallel=(-jobs="$JOBS" -workers="$JOBS")
  rm -f "$dir"/artifacts/*
  set +e
  (cd "$dir" && ./"fuzz_$name" corpus "$WORK/seeds/$name" "${dict[@]}" -max_total_time="$SECONDS_TO_RUN" \
     -max_len=65536 -timeout=10 -rss_limit_mb=2048 "${parallel[@]}" \
     -artifact_prefix="$dir/artifacts/" -print_final_stats=1 > "$dir/fuzz.log" 2>&1)
  status=$?
  set -e
  if ((JOBS > 1)); then cat "$dir"/fuzz-*.log >> "$dir/fuzz.log" 2>/dev/null || true; fi
  summary=$(grep -E "^(#[0-9]+ +DONE|Done [0-9]+ runs)" "$dir/fuzz.log" | tail -1 || true)
  echo "fuzz $name: ${summary:-no summary} (exit $status)"
  if ((status != 0)) || compgen -G "$dir/artifacts/*" > /dev/null; then
    failed=1
    tail -60 "$dir/fuzz.log"
    for input in "$dir"/artifacts/*; do
      [[ -f $input ]] || continue
      echo "--- failing input $input ($(stat -c %s "$input") bytes):"
      od -A d -t x1z -v "$input" | head -64
    done
  fi
done
exit $failed
