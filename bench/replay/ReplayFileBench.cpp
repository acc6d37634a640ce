// Replay files of a ten-minute battle (36,000 frames at 60 frames a second, tests/replay's
// synthetic player): how large they are and how long the game's thread spends writing one at a
// battle's end. BM_CompressBody shows what each zstd level would give for the same decompressed
// part (the file's level is the one BM_EncodeReplay runs).
#include <benchmark/benchmark.h>
#include <zstd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "SyntheticBattle.h"
#include "replay/ReplayFile.h"

namespace {

const replay::Replay& battle() {
    static const replay::Replay r = replaytest::syntheticBattle();
    return r;
}

const std::string& file() {
    static const std::string bytes = replay::encodeReplay(battle());
    return bytes;
}

// The decompressed part of the file: it starts at zstd's magic after the prefix.
std::string body() {
    const std::string& f = file();
    const std::size_t at = f.find("\x28\xB5\x2F\xFD");
    std::string out(ZSTD_getFrameContentSize(f.data() + at, f.size() - at), '\0');
    ZSTD_decompress(out.data(), out.size(), f.data() + at, f.size() - at);
    return out;
}

void BM_CompressBody(benchmark::State& state) {
    const std::string raw = body();
    ZSTD_CCtx* context = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, static_cast<int>(state.range(0)));
    ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
    std::string out(ZSTD_compressBound(raw.size()), '\0');
    std::size_t packed = 0;
    for (auto _ : state) {
        packed = ZSTD_compress2(context, out.data(), out.size(), raw.data(), raw.size());
        benchmark::DoNotOptimize(packed);
    }
    ZSTD_freeCCtx(context);
    state.counters["raw_bytes"] = static_cast<double>(raw.size());
    state.counters["packed_bytes"] = static_cast<double>(packed);
}
BENCHMARK(BM_CompressBody)
    ->Arg(1)
    ->Arg(3)
    ->Arg(5)
    ->Arg(7)
    ->Arg(9)
    ->Arg(12)
    ->Arg(16)
    ->Arg(19)
    ->Unit(benchmark::kMillisecond);

void BM_EncodeReplay(benchmark::State& state) {
    std::size_t size = 0;
    for (auto _ : state) {
        size = replay::encodeReplay(battle()).size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["file_bytes"] = static_cast<double>(size);
    state.counters["battlefield_bytes"] = static_cast<double>(battle().header.battlefield.size());
}
BENCHMARK(BM_EncodeReplay)->Unit(benchmark::kMillisecond);

// Encoding plus the crash-safe save (a temporary file flushed to the disk, renamed, the folder
// flushed), in the working directory.
void BM_WriteReplay(benchmark::State& state) {
    const std::string path = "bench-replay.vrp";
    std::string error;
    for (auto _ : state) {
        if (!replay::writeReplay(path, battle(), error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_WriteReplay)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeReplay(benchmark::State& state) {
    replay::Replay out;
    for (auto _ : state) {
        const replay::ReadResult result = replay::decodeReplay(file(), "2.1.0", out);
        if (!result.ok()) {
            state.SkipWithError(result.message.c_str());
            break;
        }
    }
}
BENCHMARK(BM_DecodeReplay)->Unit(benchmark::kMillisecond);

// One entry of the list of replays: open, read the prefix, close.
void BM_ReadSummary(benchmark::State& state) {
    const std::string path = "bench-summary.vrp";
    std::string error;
    replay::writeReplay(path, battle(), error);
    replay::Summary summary;
    std::string version;
    for (auto _ : state)
        benchmark::DoNotOptimize(replay::readSummary(path, summary, version));
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadSummary)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
