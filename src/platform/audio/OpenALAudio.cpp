// Sound through OpenAL Soft. Effects: each voice owns a few sources that share its position, so
// a new effect on a busy voice does not cut the one still sounding. Music: a circular byte
// buffer that a feeder thread streams into a source in short chunks, so the buffer plays on its
// own like a hardware ring buffer while the game thread only writes into it.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/AudioDevices.h"
#include "platform/audio/WavFile.h"

namespace platform {

// Defined in SilentAudio.cpp; openAudioOutput returns it when no device or context can be had, and
// the output it makes keeps time with its own steady clock.
std::unique_ptr<AudioOutput> makeSilentAudioWithOwnClock();  // SilentAudio.cpp

namespace {

// OpenAL is right-handed; the game's 3-D space is left-handed (z into the screen).
void toAl(const Position3& p, ALfloat out[3]) {
    out[0] = p.x;
    out[1] = p.y;
    // Negating z is the only change between the two handednesses; x and y carry over as they are.
    out[2] = -p.z;
}

class AlStream;

// The device and context, shared by everything made from them so that they close last.
struct AlDevice {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // Set only by openLoopbackAudio; render() calls it to mix into memory.
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    std::mutex registry;               // guards the two lists below
    // Every effect source of every voice, so an AlSound being destroyed can find the sources still
    // holding its buffer.
    std::vector<ALuint> voiceSources;  // every effect source, to detach buffers being deleted
    std::vector<AlStream*> streams;    // fed by the feeder thread or by render()

    // The context is released from being current before it is destroyed, and it is destroyed
    // before the device is closed; because sounds, voices, streams and outputs all hold this
    // object, this runs after all of them are gone.
    ~AlDevice() {
        if (context) {
            if (alcGetCurrentContext() == context)
                alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device)
            alcCloseDevice(device);
    }
};

class AlSound : public SoundBuffer {
  public:
    AlSound(std::shared_ptr<AlDevice> dev, ALuint buffer) : dev_(std::move(dev)), buffer_(buffer) {}
    // OpenAL will not delete a buffer still attached to a source, so every effect source holding
    // this buffer is stopped and detached first; the registry lock keeps voices from adding or
    // removing sources meanwhile.
    ~AlSound() override {
        std::lock_guard<std::mutex> g(dev_->registry);
        for (ALuint s : dev_->voiceSources) {
            ALint b = 0;
            alGetSourcei(s, AL_BUFFER, &b);
            if (static_cast<ALuint>(b) == buffer_) {
                alSourceStop(s);
                alSourcei(s, AL_BUFFER, 0);
            }
        }
        alDeleteBuffers(1, &buffer_);
    }
    ALuint id() const { return buffer_; }

  private:
    std::shared_ptr<AlDevice> dev_;
    ALuint buffer_;
};

class AlVoice : public Voice {
  public:
    // Effects one voice may sound at the same time; the oldest gives way beyond that.
    static constexpr std::size_t kSourcesPerVoice = 6;

    explicit AlVoice(std::shared_ptr<AlDevice> dev) : dev_(std::move(dev)) {}
    // Each source is also dropped from the registry, so a later AlSound destructor never queries a
    // deleted source name.
    ~AlVoice() override {
        std::lock_guard<std::mutex> g(dev_->registry);
        for (ALuint s : sources_) {
            alSourceStop(s);
            alDeleteSources(1, &s);
            auto& all = dev_->voiceSources;
            all.erase(std::remove(all.begin(), all.end(), s), all.end());
        }
    }
    bool setPosition(const Position3& p) override {
        pos_ = p;
        ALfloat v[3];
        toAl(p, v);
        // Clears any earlier error, so the result reflects only these position calls.
        alGetError();
        for (ALuint s : sources_)
            alSourcefv(s, AL_POSITION, v);
        return alGetError() == AL_NO_ERROR;
    }
    Position3 position() const override { return pos_; }
    void setMinDistance(float d) override {
        minDistance_ = d;
        for (ALuint s : sources_)
            alSourcef(s, AL_REFERENCE_DISTANCE, d);
    }
    bool play(const SoundBuffer& sound) override {
        // The sound must have come from an AlOutput's loadSound; the cast relies on it.
        const ALuint buffer = static_cast<const AlSound&>(sound).id();
        ALuint source = freeSource();
        // 0 only when the voice has no source at all and none could be generated.
        if (!source)
            return false;
        alGetError();
        // Stopping first lets a reused, still-playing source take the new buffer, which OpenAL
        // refuses on a playing source, and restarts it from the beginning.
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcePlay(source);
        // Moving the source to the back keeps the front as the source whose effect started longest
        // ago, the one freeSource hands out once all six are busy.
        order_.erase(std::remove(order_.begin(), order_.end(), source), order_.end());
        order_.push_back(source);
        return alGetError() == AL_NO_ERROR;
    }

  private:
    // A source of this voice that is not sounding, a new one, or else the longest-playing one.
    ALuint freeSource() {
        for (ALuint s : sources_) {
            ALint state = 0;
            alGetSourcei(s, AL_SOURCE_STATE, &state);
            if (state != AL_PLAYING)
                return s;
        }
        // A new source takes the voice's current position and minimum distance so it sounds from
        // the same place as its siblings; its huge maximum distance leaves the clamped model with
        // no upper clamp in practice.
        if (sources_.size() < kSourcesPerVoice) {
            alGetError();
            ALuint s = 0;
            alGenSources(1, &s);
            if (alGetError() == AL_NO_ERROR) {
                ALfloat v[3];
                toAl(pos_, v);
                alSourcefv(s, AL_POSITION, v);
                alSourcef(s, AL_REFERENCE_DISTANCE, minDistance_);
                alSourcef(s, AL_ROLLOFF_FACTOR, 1.0f);
                alSourcef(s, AL_MAX_DISTANCE, 1.0e9f);
                sources_.push_back(s);
                std::lock_guard<std::mutex> g(dev_->registry);
                dev_->voiceSources.push_back(s);
                return s;
            }
        }
        return order_.empty() ? 0 : order_.front();
    }

    std::shared_ptr<AlDevice> dev_;
    std::vector<ALuint> sources_;
    std::deque<ALuint> order_;  // sources by the time their last effect started
    Position3 pos_;
    float minDistance_ = 1.0f;
};

class AlStream : public StreamBuffer {
  public:
    // The OpenAL buffers that take turns carrying the ring to the source.
    static constexpr int kChunks = 6;

    AlStream(std::shared_ptr<AlDevice> dev, ALuint source, const ALuint (&buffers)[kChunks], ALenum format,
             int rate, std::uint32_t frameBytes, std::uint32_t bytes)
        : dev_(std::move(dev)),
          source_(source),
          format_(format),
          rate_(rate),
          frameBytes_(frameBytes),
          ring_(bytes, 0) {
        // All buffers start free; a chunk is rate/40 frames, at least one, so at 44100 Hz with
        // 4-byte frames it is 1102 frames or 4408 bytes.
        free_.assign(std::begin(buffers), std::end(buffers));
        // About 25 ms a chunk: six of them give the feeder 150 ms of slack.
        chunkBytes_ = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(rate) / 40) * frameBytes;
        // From here on the feeder thread, or render() on a loopback output, services this stream.
        std::lock_guard<std::mutex> g(dev_->registry);
        dev_->streams.push_back(this);
    }
    ~AlStream() override {
        {
            // Unregistering first, under the registry lock that servicing holds, means no
            // service() call runs on this stream once its source is being torn down.
            std::lock_guard<std::mutex> g(dev_->registry);
            auto& all = dev_->streams;
            all.erase(std::remove(all.begin(), all.end(), this), all.end());
        }
        // The buffer is detached before the source is deleted; every buffer sits in free_ or in
        // queued_, so the two loops delete all of them.
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        alDeleteSources(1, &source_);
        for (ALuint b : free_)
            alDeleteBuffers(1, &b);
        for (auto& q : queued_)
            alDeleteBuffers(1, &q.first);
    }

    std::uint32_t size() const override { return static_cast<std::uint32_t>(ring_.size()); }
    // Written as bytes > size() - offset so offset + bytes cannot overflow. The caller writes into
    // a staging copy, so servicing, which reads the ring under m_, never sees half-written data;
    // only one lock may be open at a time.
    std::uint8_t* lock(std::uint32_t offset, std::uint32_t bytes) override {
        if (locked_ || offset > size() || bytes > size() - offset)
            return nullptr;
        locked_ = true;
        lockOffset_ = offset;
        staging_.assign(ring_.begin() + offset, ring_.begin() + offset + bytes);
        return staging_.data();
    }
    // The staged bytes go back into the ring under m_. alBufferData copies what it queues, so a
    // write landing in the chunks already queued ahead of the cursor is heard only when the ring
    // comes round again.
    void unlock() override {
        if (!locked_)
            return;
        std::lock_guard<std::mutex> g(m_);
        std::copy(staging_.begin(), staging_.end(), ring_.begin() + lockOffset_);
        locked_ = false;
        staging_.clear();
        staging_.shrink_to_fit();
    }
    void play() override {
        std::lock_guard<std::mutex> g(m_);
        if (playing_)
            return;
        playing_ = true;
        // The queue is empty after stop or at the start, so feeding and the cursor base both
        // resume where the cursor was left.
        basePos_ = feedPos_ = cursor_;
        serviceLocked();
    }
    void stop() override {
        std::lock_guard<std::mutex> g(m_);
        if (!playing_)
            return;
        // The position is read while the source still plays, before stopping and unqueueing change
        // it.
        cursor_ = cursorLocked();
        playing_ = false;
        alSourceStop(source_);
        unqueueAll();
    }
    bool playing() const override { return playing_; }
    void setVolume(int v) override {
        volume_ = v;
        // v works as hundredths of a decibel: -2000 gives 10^-1 = 0.1 and 0 gives 1.0; at or below
        // kVolumeSilent the source is muted outright.
        const float gain = v <= kVolumeSilent ? 0.0f : static_cast<float>(std::pow(10.0, v / 2000.0));
        alSourcef(source_, AL_GAIN, gain);
    }
    int volume() const override { return volume_; }
    // Servicing first unqueues processed chunks, so basePos_ and the source's byte offset describe
    // the same queue.
    std::uint32_t playCursor() override {
        std::lock_guard<std::mutex> g(m_);
        if (!playing_)
            return cursor_;
        serviceLocked();
        return cursorLocked();
    }

    // Hands the source what it has played back to the ring and queues the bytes that follow.
    void service() {
        std::lock_guard<std::mutex> g(m_);
        serviceLocked();
    }

  private:
    void serviceLocked() {
        if (!playing_)
            return;
        // Each processed chunk moves basePos_ past its length, so basePos_ stays the ring offset
        // from which the source's byte offset counts.
        ALint processed = 0;
        alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0 && !queued_.empty()) {
            ALuint b = 0;
            alSourceUnqueueBuffers(source_, 1, &b);
            basePos_ = (basePos_ + queued_.front().second) % size();
            queued_.pop_front();
            free_.push_back(b);
        }
        while (!free_.empty()) {
            // A chunk stops at the ring's end instead of wrapping: in a 10000-byte ring with
            // 4408-byte chunks and feedPos_ at 8816, 1184 bytes are queued and feedPos_ wraps to
            // 0.
            const std::uint32_t n = std::min(chunkBytes_, size() - feedPos_);
            ALuint b = free_.back();
            free_.pop_back();
            alBufferData(b, format_, ring_.data() + feedPos_, static_cast<ALsizei>(n), rate_);
            alSourceQueueBuffers(source_, 1, &b);
            queued_.emplace_back(b, n);
            feedPos_ = (feedPos_ + n) % size();
        }
        ALint state = 0;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING)
            alSourcePlay(source_);  // first start, or after the feed fell behind
    }
    std::uint32_t cursorLocked() {
        ALint offset = 0;
        alGetSourcei(source_, AL_BYTE_OFFSET, &offset);
        // Example: basePos_ 8816 and offset 2003 in a 10000-byte ring give 10819 % 10000 = 819,
        // which the next line aligns down to 816 with 4-byte frames.
        const std::uint32_t c = (basePos_ + static_cast<std::uint32_t>(std::max(offset, 0))) % size();
        return c - c % frameBytes_;
    }
    // Only on a stopped source: detaching the buffer empties the whole queue at once.
    void unqueueAll() {
        alSourcei(source_, AL_BUFFER, 0);
        for (auto& q : queued_)
            free_.push_back(q.first);
        queued_.clear();
    }

    std::shared_ptr<AlDevice> dev_;
    std::mutex m_;  // the ring and the queue, shared with the feeder thread
    ALuint source_;
    ALenum format_;
    int rate_;
    std::uint32_t frameBytes_;
    std::uint32_t chunkBytes_ = 0;
    std::vector<std::uint8_t> ring_;
    std::vector<std::uint8_t> staging_;
    std::uint32_t lockOffset_ = 0;
    bool locked_ = false;
    // Atomic so playing() can read it without taking m_.
    std::atomic<bool> playing_{false};
    std::uint32_t cursor_ = 0;   // where the cursor stands while stopped
    std::uint32_t basePos_ = 0;  // ring offset of the oldest queued chunk
    std::uint32_t feedPos_ = 0;  // ring offset of the next chunk to queue
    // Each queued buffer with the byte count it carries, oldest first, in the source's own queue
    // order.
    std::deque<std::pair<ALuint, std::uint32_t>> queued_;
    std::vector<ALuint> free_;
    int volume_ = 0;
};

class AlOutput : public LoopbackAudio {
  public:
    AlOutput(std::shared_ptr<AlDevice> dev, int rate, bool feederThread) : dev_(std::move(dev)), rate_(rate) {
        // Clamped inverse distance: full level inside a voice's reference distance, falling as the
        // distance grows beyond it.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        // The listener looks into the screen with y up, as in the game's space.
        const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
        alListenerfv(AL_ORIENTATION, orientation);
        // Only a real device gets a feeder; a loopback output is fed by render(). The thread
        // starts in the body, so every member it touches already exists.
        if (feederThread)
            feeder_ = std::thread([this] { feed(); });
    }
    ~AlOutput() override {
        if (feeder_.joinable()) {
            {
                std::lock_guard<std::mutex> g(wakeMutex_);
                quit_ = true;
            }
            wake_.notify_all();
            feeder_.join();
        }
    }

    bool audible() const override { return true; }
    std::unique_ptr<Voice> createVoice() override { return std::make_unique<AlVoice>(dev_); }
    void setListenerPosition(const Position3& p) override {
        listener_ = p;
        ALfloat v[3];
        toAl(p, v);
        alListenerfv(AL_POSITION, v);
    }
    Position3 listenerPosition() const override { return listener_; }
    void setDistanceFactor(float metresPerUnit) override {
        // Speed of sound in game units per second: at 0.5 metres per unit it is 686.6; a
        // non-positive factor is ignored.
        if (metresPerUnit > 0.0f)
            alSpeedOfSound(343.3f / metresPerUnit);
    }
    std::unique_ptr<SoundBuffer> loadSound(const std::string& path) override {
        auto wav = loadWav(path);
        if (!wav)
            return nullptr;
        alGetError();
        ALuint b = 0;
        alGenBuffers(1, &b);
        if (alGetError() != AL_NO_ERROR)
            return nullptr;
        // An empty sound becomes one silent 16-bit sample of 2 bytes, so every AlSound holds a
        // real buffer; otherwise the size is two bytes per mono sample.
        static const std::int16_t kSilence = 0;
        const bool empty = wav->samples.empty();
        alBufferData(b, AL_FORMAT_MONO16, empty ? &kSilence : wav->samples.data(),
                     static_cast<ALsizei>(empty ? 2 : wav->samples.size() * 2), wav->rate);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &b);
            return nullptr;
        }
        return std::make_unique<AlSound>(dev_, b);
    }
    std::unique_ptr<StreamBuffer> createStream(int channels, int rate, std::uint32_t bytes) override {
        // streamBytes returning 0 means the request is refused.
        bytes = streamBytes(channels, rate, bytes);
        if (bytes == 0)
            return nullptr;
        alGetError();
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR)
            return nullptr;
        ALuint buffers[AlStream::kChunks] = {};
        alGenBuffers(AlStream::kChunks, buffers);
        // The source made just before is deleted so a failed stream leaves nothing behind.
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(1, &source);
            return nullptr;
        }
        // Music is not placed: it sits on the listener, at full level.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        return std::make_unique<AlStream>(dev_, source, buffers,
                                          channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, rate,
                                          streamFrameBytes(channels), bytes);
    }

    // Mixes in slices of a device period, feeding the streams before each as a device would.
    void render(float* out, int frames) override {
        // Slices of 512 frames; out advances two floats per frame because the loopback is stereo.
        constexpr int kPeriod = 512;
        while (frames > 0) {
            const int n = std::min(frames, kPeriod);
            {
                // The same registry-then-stream lock order the feeder uses.
                std::lock_guard<std::mutex> g(dev_->registry);
                for (AlStream* s : dev_->streams)
                    s->service();
            }
            dev_->renderSamples(dev_->device, out, n);
            out += 2 * n;
            frames -= n;
        }
    }
    int rate() const override { return rate_; }

  private:
    void feed() {
        std::unique_lock<std::mutex> lock(wakeMutex_);
        // Wakes every 10 ms, or at once on quit; wakeMutex_ is held again while servicing, so the
        // destructor's quit waits for a pass to finish.
        while (!wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return quit_; })) {
            std::lock_guard<std::mutex> g(dev_->registry);
            for (AlStream* s : dev_->streams)
                s->service();
        }
    }

    std::shared_ptr<AlDevice> dev_;
    int rate_;
    Position3 listener_;
    std::thread feeder_;
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool quit_ = false;
};

bool makeCurrent(AlDevice& dev, const ALCint* attributes) {
    // The context is stored even when making it current fails, so the AlDevice destructor still
    // destroys it.
    dev.context = alcCreateContext(dev.device, attributes);
    return dev.context && alcMakeContextCurrent(dev.context) == ALC_TRUE;
}

}  // namespace

std::unique_ptr<AudioOutput> openAudioOutput() {
    auto dev = std::make_shared<AlDevice>();
    // On any failure the silent output is returned, and dropping dev closes whatever was opened.
    dev->device = alcOpenDevice(nullptr);
    if (!dev->device || !makeCurrent(*dev, nullptr))
        return makeSilentAudioWithOwnClock();
    // 44100 stays only if the device does not report its mixing frequency.
    ALCint rate = 44100;
    alcGetIntegerv(dev->device, ALC_FREQUENCY, 1, &rate);
    return std::make_unique<AlOutput>(dev, rate, true);
}

std::unique_ptr<LoopbackAudio> openLoopbackAudio(int rate) {
    // Every early nullptr below drops dev, which closes a device already opened.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        return nullptr;
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto dev = std::make_shared<AlDevice>();
    dev->renderSamples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoopback || !formatSupported || !dev->renderSamples)
        return nullptr;
    dev->device = openLoopback(nullptr);
    if (!dev->device || !formatSupported(dev->device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT))
        return nullptr;
    // Stereo float frames at the requested rate with HRTF off; the list ends with 0.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 rate,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 0};
    if (!makeCurrent(*dev, attributes))
        return nullptr;
    return std::make_unique<AlOutput>(dev, rate, false);
}

}  // namespace platform
