/*
 * Reads a WAV file of at most 64 MiB and turns its integer PCM data into a single 16-bit channel
 * at the file's rate. loadWav reads the bytes through readRegularFile and hands them to parseWav,
 * which walks the RIFF chunks up to the data chunk, checks the format and mixes each frame down.
 */
#include "platform/audio/WavFile.h"

#include <cstring>

#include "platform/SafeFile.h"

namespace platform {

namespace {

constexpr std::size_t kMaxFileBytes = 64u << 20;

std::uint32_t le32(const std::uint8_t* p) {
    // p[3] is widened before the shift so a top byte of 128 or more does not overflow int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

std::optional<MonoSound> parseWav(const std::uint8_t* data, std::size_t size) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return std::nullopt;
    bool haveFormat = false;
    int channels = 0, bits = 0;
    std::uint32_t rate = 0;
    const std::uint8_t* samples = nullptr;
    std::size_t sampleBytes = 0;
    std::size_t pos = 12;
    // Chunks are read while a full 8-byte header remains; the loop ends at the first data chunk,
    // so a fmt chunk placed after it is never seen and the file is refused.
    while (size - pos >= 8) {
        const std::uint8_t* chunk = data + pos;
        const std::uint32_t len = le32(chunk + 4);
        const std::size_t avail = size - pos - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (len < 16 || len > avail)
                return std::nullopt;
            std::uint16_t tag = le16(chunk + 8);
            // The extensible header names the real format in its sub-format's first two bytes.
            if (tag == 0xFFFE && len >= 40)
                tag = le16(chunk + 8 + 24);
            // Tag 1 is integer PCM; any other format is refused.
            if (tag != 1)
                return std::nullopt;
            channels = le16(chunk + 10);
            rate = le32(chunk + 12);
            bits = le16(chunk + 22);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            samples = chunk + 8;
            // A data size running past the end of the file is cut to what is there, as players do
            // for files whose writer never patched the size.
            sampleBytes = len < avail ? len : avail;
            break;
        }
        if (len > avail)
            return std::nullopt;
        // Example: a 5-byte chunk moves pos by 8 + 5 + 1 = 14.
        pos += 8 + static_cast<std::size_t>(len) + (len & 1u);  // chunks are word-aligned
        if (pos > size)
            break;
    }
    if (!haveFormat || !samples || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) ||
        rate < 1000 || rate > 192000)
        return std::nullopt;

    const std::size_t frameBytes = static_cast<std::size_t>(channels) * (bits / 8);
    // A trailing partial frame is dropped: 7 bytes of 4-byte frames give 1 frame.
    const std::size_t frames = sampleBytes / frameBytes;
    MonoSound out;
    out.rate = static_cast<int>(rate);
    out.samples.resize(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        const std::uint8_t* p = samples + f * frameBytes;
        int sum = 0;
        for (int c = 0; c < channels; ++c) {
            // 8-bit samples are unsigned around 128 and scaled to 16 bits, so 255 gives 32512.
            sum += bits == 8 ? (p[c] - 128) * 256 : static_cast<std::int16_t>(le16(p + 2 * c));
        }
        // Channels are averaged: left 1000 and right -3000 give -1000.
        out.samples[f] = static_cast<std::int16_t>(sum / channels);
    }
    return out;
}

std::optional<MonoSound> loadWav(const std::string& path) {
    std::string bytes;
    if (readRegularFile(path, kMaxFileBytes, bytes) != ReadResult::Ok)
        return std::nullopt;
    return parseWav(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace platform
