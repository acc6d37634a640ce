#pragma once
// Streams one Ogg Vorbis track at a time through a circular PCM buffer split into two halves;
// update() refills the half the play cursor has just left.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/AudioOutput.h"

namespace audio {

class MusicPlayer {
  public:
    static constexpr std::uint32_t kBufferSize = 0x140000;  // 1,310,720 bytes
    static constexpr std::uint32_t kHalfSize = 0xA0000;     // 655,360 bytes

    MusicPlayer();
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Until init every other operation does nothing. The output outlives the player's use of it.
    void init(platform::AudioOutput& output);
    // Opens a track (closing the one open) and fills the whole buffer; does not start it. The
    // buffer takes the first link's format; in a chained file the track ends at the first link
    // of another channel count or rate.
    bool open(const std::string& fileName);
    void play(bool looping);
    void stop();
    // v is a factor, 1.0 for full level; it maps linearly onto 0 .. -20 dB.
    void setVolume(float v);
    // Silences the music without stopping it (the window lost the focus) and gives the set
    // volume back when unmuted. Holds across track changes.
    void setMuted(bool muted);
    void update();
    void close();

    bool initialised() const { return output_ != nullptr; }
    bool streamOpen() const { return streamOpen_; }
    bool muted() const { return muted_; }

    // v * 2000 - 2000 hundredths of a decibel, truncated toward zero (0.6 gives -799); v is held
    // to 0..1 first and NaN counts as 0.
    static int volumeToHundredths(float v);

  private:
    struct Decoder;
    // Decodes into [dst, dst + n) until full or the stream ends; returns the bytes written.
    std::uint32_t decode(std::uint8_t* dst, std::uint32_t n, bool& ended);
    // Fills a range as a refill does: at the end of the stream a looping track starts again from
    // its first sample (as often as needed); otherwise the rest is silence and the end is noted.
    void fill(std::uint8_t* dst, std::uint32_t n, std::uint32_t pos, bool ended);
    void applyVolume();

    platform::AudioOutput* output_ = nullptr;
    std::unique_ptr<platform::StreamBuffer> buffer_;
    std::unique_ptr<Decoder> decoder_;
    bool streamOpen_ = false;
    int filledHalf_ = 0;
    int playHalf_ = 0;
    bool endReached_ = false;
    bool stopPending_ = false;
    bool looping_ = false;
    bool muted_ = false;
    int volume_ = 0;
    // Where the data of a track shorter than the buffer ended in the first fill; play(true)
    // continues the track there instead of leaving a gap. kBufferSize when nothing is pending.
    std::uint32_t shortFillEnd_ = kBufferSize;
};

}  // namespace audio
