// libFuzzer target: any bytes as a replay file. Besides running clean under the sanitizers, a
// refused file leaves the replay untouched and says why in one line; a file that decodes is one the
// writer accepts, and its re-encoding decodes to the same bits; the list's reader agrees with it;
// every generator state it carries can be put in place and drawn from.
//
// The compressed part carries zstd's checksum and the prefix a CRC, so plain mutations rarely get
// past them. The custom mutator therefore also mutates the decompressed part and compresses it
// again, or mutates the prefix and mends its CRC.
#include <zstd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "../common/Scratch.h"
#include "replay/ReplayFile.h"
#include "replay/SharedRandom.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

const std::string kVersion = "2.1.0";
constexpr char kZstdMagic[] = "\x28\xB5\x2F\xFD";

std::uint32_t crc32(std::string_view bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// Mutates `part` in place within `limit` bytes.
void mutate(std::string& part, std::size_t limit) {
    const std::size_t used = part.size();
    part.resize(std::max(limit, used));
    part.resize(LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(part.data()), used, part.size()));
}

bool sameBits(const replay::Summary& a, const replay::Summary& b) {
    replay::Summary x = a, y = b;
    if (std::memcmp(&x.battleTime, &y.battleTime, sizeof(double)) != 0)
        return false;
    x.battleTime = y.battleTime = 0.0;
    return x == y;
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    const std::size_t split = file.find(kZstdMagic, 8);
    const unsigned way = seed % 3;
    std::string out;
    if (split != std::string::npos && split >= 12 && way == 1) {
        // The prefix, with its CRC mended so the summary's own checks are reached.
        std::string prefix = file.substr(0, split - 4);
        mutate(prefix, prefix.size() + 16);
        const std::uint32_t crc = crc32(prefix);
        for (int i = 0; i < 4; ++i)
            prefix += static_cast<char>((crc >> (8 * i)) & 0xFF);
        out = prefix + file.substr(split);
    } else if (split != std::string::npos && way == 2) {
        // The decompressed part, compressed again with a true checksum and size.
        const std::string_view packed = std::string_view(file).substr(split);
        const unsigned long long declared = ZSTD_getFrameContentSize(packed.data(), packed.size());
        if (declared <= (1u << 20)) {
            std::string body(declared, '\0');
            const std::size_t got = ZSTD_decompress(body.data(), body.size(), packed.data(), packed.size());
            if (!ZSTD_isError(got)) {
                body.resize(got);
                mutate(body, body.size() + 64);
                std::string repacked(ZSTD_compressBound(body.size()), '\0');
                ZSTD_CCtx* context = ZSTD_createCCtx();
                ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
                const std::size_t n =
                    ZSTD_compress2(context, repacked.data(), repacked.size(), body.data(), body.size());
                ZSTD_freeCCtx(context);
                if (!ZSTD_isError(n))
                    out = file.substr(0, split) + repacked.substr(0, n);
            }
        }
    }
    if (out.empty() || out.size() > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, out.data(), out.size());
    return out.size();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    replay::Replay first;
    const replay::ReadResult result = replay::decodeReplay(bytes, kVersion, first, "fuzz.vrp");
    if (result.ok() != result.message.empty() || result.message.find('\n') != std::string::npos)
        std::abort();
    if (!result.ok() && result.message.rfind("fuzz.vrp: ", 0) != 0)
        std::abort();

    // The list's reader sees the same prefix.
    static const std::string path = fuzzing::scratch("in.vrp");
    fuzzing::writeScratch(path, data, size);
    replay::Summary listed;
    std::string version;
    const replay::ReadResult summary = replay::readSummary(path, listed, version);

    if (!result.ok()) {
        if (!(first == replay::Replay{}))
            std::abort();  // a refused file must leave the replay as it was
        return 0;
    }
    if (!summary.ok() || version != kVersion || !sameBits(listed, first.summary))
        std::abort();

    // What decodes is writable, and writing is faithful to the bit: the encoding of the decoded
    // encoding is the same bytes (floats are compared as bits through it, NaNs included).
    const std::string encoded = replay::encodeReplay(first);
    if (encoded.empty() || !replay::replayProblem(first).empty())
        std::abort();
    replay::Replay second;
    if (!replay::decodeReplay(encoded, kVersion, second).ok() || replay::encodeReplay(second) != encoded)
        std::abort();

    // Every generator state a replay that reads carries is one the generator can run on: watching
    // puts each of them in place and draws from it.
    replay::SharedRandom random;
    if (!random.restore(first.header.generator))
        std::abort();
    (void)std::rand();
    for (const replay::GeneratorJump& jump : first.jumps) {
        if (!random.restore(jump.state))
            std::abort();
        (void)std::rand();
    }
    return 0;
}
