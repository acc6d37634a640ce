// The stand-in for a machine without a sound device: plays nothing, but stream buffers keep time
// so the music logic that watches their play cursors runs as it would with sound.
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/audio/AudioDevices.h"
#include "platform/audio/WavFile.h"

namespace platform {

namespace {

class SteadyClock : public Clock {
  public:
    // Milliseconds since the clock was made, wrapping after 2^32; users compare ticks by unsigned
    // difference.
    std::uint32_t ticks() const override {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
        return static_cast<std::uint32_t>(ms.count());
    }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Carries nothing; SilentVoice::play accepts it or any other sound.
class SilentSound : public SoundBuffer {};

class SilentVoice : public Voice {
  public:
    bool setPosition(const Position3& p) override {
        pos_ = p;
        return true;
    }
    Position3 position() const override { return pos_; }
    void setMinDistance(float) override {}
    bool play(const SoundBuffer&) override { return true; }

  private:
    Position3 pos_;
};

class SilentStream : public StreamBuffer {
  public:
    SilentStream(const Clock& clock, std::uint32_t frameBytes, int rate, std::uint32_t bytes)
        : clock_(clock), frameBytes_(frameBytes), rate_(rate), data_(bytes, 0) {}
    std::uint32_t size() const override { return static_cast<std::uint32_t>(data_.size()); }
    // The same range rule as the OpenAL stream, but the data is handed out directly, so unlock
    // only clears the flag.
    std::uint8_t* lock(std::uint32_t offset, std::uint32_t bytes) override {
        if (locked_ || offset > size() || bytes > size() - offset)
            return nullptr;
        locked_ = true;
        return data_.data() + offset;
    }
    void unlock() override { locked_ = false; }
    void play() override {
        if (playing_)
            return;
        playing_ = true;
        // The tick of starting; playCursor adds the time elapsed since then to cursor_.
        startTick_ = clock_.ticks();
    }
    void stop() override {
        if (!playing_)
            return;
        // The time-derived position is frozen here, so the next play resumes from it.
        cursor_ = playCursor();
        playing_ = false;
    }
    bool playing() const override { return playing_; }
    void setVolume(int v) override { volume_ = v; }
    int volume() const override { return volume_; }
    std::uint32_t playCursor() override {
        if (!playing_)
            return cursor_;
        // The unsigned difference survives the clock wrapping. Example: at 22050 Hz with 4-byte
        // frames, 100 ms is 2205 frames, 8820 bytes past cursor_, taken modulo the buffer size.
        const std::uint64_t ms = static_cast<std::uint32_t>(clock_.ticks() - startTick_);
        const std::uint64_t frames = ms * static_cast<std::uint64_t>(rate_) / 1000u;
        return static_cast<std::uint32_t>((cursor_ + frames * frameBytes_) % data_.size());
    }

  private:
    const Clock& clock_;
    std::uint32_t frameBytes_;
    int rate_;
    std::vector<std::uint8_t> data_;
    bool locked_ = false;
    bool playing_ = false;
    std::uint32_t startTick_ = 0;
    std::uint32_t cursor_ = 0;
    int volume_ = 0;
};

class SilentOutput : public AudioOutput {
  public:
    explicit SilentOutput(const Clock& clock) : clock_(clock) {}
    // own_ is declared before clock_, so it is built first and clock_ binds to a live clock.
    explicit SilentOutput(std::unique_ptr<Clock> own) : own_(std::move(own)), clock_(*own_) {}
    bool audible() const override { return false; }
    std::unique_ptr<Voice> createVoice() override { return std::make_unique<SilentVoice>(); }
    void setListenerPosition(const Position3& p) override { listener_ = p; }
    Position3 listenerPosition() const override { return listener_; }
    void setDistanceFactor(float) override {}
    std::unique_ptr<SoundBuffer> loadSound(const std::string& path) override {
        // Parsed all the same, so a broken file fails here exactly as it would with sound.
        if (!loadWav(path))
            return nullptr;
        return std::make_unique<SilentSound>();
    }
    std::unique_ptr<StreamBuffer> createStream(int channels, int rate, std::uint32_t bytes) override {
        // The same streamBytes as the OpenAL output, so both accept and refuse the same stream
        // requests.
        bytes = streamBytes(channels, rate, bytes);
        if (bytes == 0)
            return nullptr;
        return std::make_unique<SilentStream>(clock_, streamFrameBytes(channels), rate, bytes);
    }

  private:
    std::unique_ptr<Clock> own_;
    const Clock& clock_;
    Position3 listener_;
};

}  // namespace

std::unique_ptr<AudioOutput> openSilentAudio(const Clock& clock) {
    return std::make_unique<SilentOutput>(clock);
}

std::unique_ptr<AudioOutput> makeSilentAudioWithOwnClock() {
    return std::make_unique<SilentOutput>(std::make_unique<SteadyClock>());
}

}  // namespace platform
