#include "audio/MusicPlayer.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/SafeFile.h"

namespace audio {

namespace {

size_t readFile(void* ptr, size_t size, size_t n, void* f) {
    return std::fread(ptr, size, n, static_cast<std::FILE*>(f));
}
int seekFile(void* f, ogg_int64_t offset, int whence) {
    return std::fseek(static_cast<std::FILE*>(f), static_cast<long>(offset), whence);
}
int closeFile(void* f) {
    return std::fclose(static_cast<std::FILE*>(f));
}
long tellFile(void* f) {
    return std::ftell(static_cast<std::FILE*>(f));
}

// A damaged stream can report the same error on every read; after this many in a row it is
// treated as ended rather than spinning forever.
constexpr int kMaxReadErrors = 64;

}  // namespace

struct MusicPlayer::Decoder {
    OggVorbis_File file{};
    int bitstream = 0;
    // The format the stream buffer was made for, and the link whose format was last checked.
    int channels = 0;
    long rate = 0;
    int checkedLink = -1;

    // A chained file may change channels or rate at a link; the buffer cannot follow.
    bool linkMatches() {
        if (bitstream == checkedLink)
            return true;
        const vorbis_info* info = ov_info(&file, bitstream);
        if (!info || info->channels != channels || info->rate != rate)
            return false;
        checkedLink = bitstream;
        return true;
    }
};

MusicPlayer::MusicPlayer() = default;

MusicPlayer::~MusicPlayer() {
    close();
}

void MusicPlayer::init(platform::AudioOutput& output) {
    output_ = &output;
}

int MusicPlayer::volumeToHundredths(float v) {
    // Outside 0..1 the conversion to an integer could overflow; NaN gives the quiet end.
    const double level = std::isnan(v) ? 0.0 : std::clamp(static_cast<double>(v), 0.0, 1.0);
    return static_cast<int>(level * 2000.0 - 2000.0);
}

std::uint32_t MusicPlayer::decode(std::uint8_t* dst, std::uint32_t n, bool& ended) {
    std::uint32_t pos = 0;
    long ret = 1;
    int errors = 0;
    while (ret != 0 && pos < n) {
        ret = ov_read(&decoder_->file, reinterpret_cast<char*>(dst + pos), static_cast<int>(n - pos), 0, 2, 1,
                      &decoder_->bitstream);
        if (ret > 0 && !decoder_->linkMatches()) {
            ret = 0;  // a link of another format ends the track; its samples are dropped
        } else if (ret > 0) {
            pos += static_cast<std::uint32_t>(ret);
            errors = 0;
        } else if (ret < 0 && ++errors >= kMaxReadErrors) {
            ret = 0;
        }
    }
    ended = ret == 0;
    return pos;
}

void MusicPlayer::fill(std::uint8_t* dst, std::uint32_t n, std::uint32_t pos, bool ended) {
    if (!ended)
        return;
    if (looping_) {
        while (pos < n) {
            if (ov_pcm_seek(&decoder_->file, 0) != 0)
                break;
            const std::uint32_t got = decode(dst + pos, n - pos, ended);
            pos += got;
            if (got == 0)
                break;  // an empty track would loop forever
        }
        if (pos == n)
            return;
    }
    std::memset(dst + pos, 0, n - pos);
    endReached_ = true;
}

bool MusicPlayer::open(const std::string& fileName) {
    if (!output_)
        return false;
    if (streamOpen_)
        close();
    // Only a regular file: a named pipe would block the game here for good.
    std::FILE* f = platform::openRegularStream(fileName);
    if (!f)
        return false;
    auto decoder = std::make_unique<Decoder>();
    const ov_callbacks callbacks{readFile, seekFile, closeFile, tellFile};
    if (ov_open_callbacks(f, &decoder->file, nullptr, 0, callbacks) != 0) {
        std::fclose(f);
        return false;
    }
    // Decoding starts at the first link: right after opening a chained file, vorbisfile can
    // otherwise begin with the second.
    if (ov_streams(&decoder->file) > 1 && ov_seekable(&decoder->file))
        ov_pcm_seek(&decoder->file, 0);
    const vorbis_info* info = ov_info(&decoder->file, 0);
    std::unique_ptr<platform::StreamBuffer> buffer;
    if (info) {
        decoder->channels = info->channels;
        decoder->rate = info->rate;
        buffer = output_->createStream(info->channels, static_cast<int>(info->rate), kBufferSize);
    }
    if (!buffer || buffer->size() != kBufferSize) {
        ov_clear(&decoder->file);  // also closes the file
        return false;
    }
    decoder_ = std::move(decoder);
    buffer_ = std::move(buffer);

    shortFillEnd_ = kBufferSize;
    std::uint8_t* p = buffer_->lock(0, kBufferSize);
    if (p) {
        bool ended = false;
        const std::uint32_t pos = decode(p, kBufferSize, ended);
        // What follows a short track is silence until play() knows whether it loops.
        std::memset(p + pos, 0, kBufferSize - pos);
        shortFillEnd_ = ended ? pos : kBufferSize;
        buffer_->unlock();
    }
    filledHalf_ = 0;
    playHalf_ = 0;
    endReached_ = false;
    stopPending_ = false;
    looping_ = false;
    volume_ = 0;
    streamOpen_ = true;
    applyVolume();
    return true;
}

void MusicPlayer::play(bool looping) {
    if (!output_ || !streamOpen_)
        return;
    looping_ = looping;
    endReached_ = false;
    stopPending_ = false;
    if (looping_ && shortFillEnd_ < kBufferSize) {
        const std::uint32_t start = shortFillEnd_;
        if (std::uint8_t* p = buffer_->lock(start, kBufferSize - start)) {
            fill(p, kBufferSize - start, 0, true);
            buffer_->unlock();
        }
    }
    shortFillEnd_ = kBufferSize;
    buffer_->play();
}

void MusicPlayer::stop() {
    if (!output_ || !streamOpen_)
        return;
    buffer_->stop();
}

void MusicPlayer::setVolume(float v) {
    if (!output_ || !streamOpen_)
        return;
    volume_ = volumeToHundredths(v);
    applyVolume();
}

void MusicPlayer::setMuted(bool muted) {
    muted_ = muted;
    if (output_ && streamOpen_)
        applyVolume();
}

void MusicPlayer::applyVolume() {
    buffer_->setVolume(muted_ ? platform::kVolumeSilent : volume_);
}

void MusicPlayer::update() {
    if (!streamOpen_)
        return;
    playHalf_ = buffer_->playCursor() >= kHalfSize ? 1 : 0;
    if (playHalf_ == filledHalf_)
        return;
    shortFillEnd_ = kBufferSize;
    if (stopPending_ && !looping_)
        stop();
    if (endReached_ && !looping_)
        stopPending_ = true;
    if (std::uint8_t* p = buffer_->lock(static_cast<std::uint32_t>(filledHalf_) * kHalfSize, kHalfSize)) {
        bool ended = false;
        const std::uint32_t pos = decode(p, kHalfSize, ended);
        fill(p, kHalfSize, pos, ended);
        buffer_->unlock();
    }
    filledHalf_ = playHalf_;
}

void MusicPlayer::close() {
    if (!streamOpen_)
        return;
    streamOpen_ = false;
    buffer_.reset();
    ov_clear(&decoder_->file);
    decoder_.reset();
}

}  // namespace audio
