/*
 * Every object it hands out writes into records held by shared_ptr, so a test can inspect voices,
 * plays, streams and loaded paths through `log` even after the game has destroyed the objects,
 * which only clear an alive flag. Failure switches (voicesLeft, missingSounds, failStreams,
 * failSetPosition) let a test drive the error paths. Stream data is a real byte vector: the code
 * under test locks, fills and unlocks it, and the test moves `cursor` to make the stream seem to
 * play.
 */
#pragma once
// Audio output for tests: silent, keeps what was played where, and lets the test move the play
// cursor of stream buffers by hand.
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/AudioOutput.h"

namespace platform::testing {

// RecordingVoice::play casts any SoundBuffer to this type without a check, so voices may only play
// buffers that RecordingAudio::loadSound returned.
class RecordedSound : public SoundBuffer {
  public:
    explicit RecordedSound(std::string path) : path(std::move(path)) {}
    std::string path;
};

struct VoiceRecord {
    int index = 0;  // creation order
    Position3 position;
    float minDistance = 1.0f;
    // Cleared by the RecordingVoice destructor; the record itself stays in the log.
    bool alive = true;
};

struct PlayRecord {
    int voice = 0;
    std::string sound;
    Position3 position;  // of the voice when the play started
};

struct StreamRecord {
    int channels = 0;
    int rate = 0;
    std::vector<std::uint8_t> data;
    std::uint32_t cursor = 0;  // set by the test
    bool playing = false;
    int volume = 0;
    int plays = 0;
    int stops = 0;
    bool alive = true;
    bool locked = false;
    // One entry per successful lock, in order; refused locks add nothing.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> locks;  // offset, bytes of each lock
};

struct AudioLog {
    std::vector<std::shared_ptr<VoiceRecord>> voices;
    std::vector<PlayRecord> plays;
    std::vector<std::shared_ptr<StreamRecord>> streams;
    std::vector<std::string> loads;
};

class RecordingVoice : public Voice {
  public:
    RecordingVoice(std::shared_ptr<AudioLog> log, std::shared_ptr<VoiceRecord> rec)
        : log(std::move(log)), rec(std::move(rec)) {}
    ~RecordingVoice() override { rec->alive = false; }
    bool setPosition(const Position3& p) override {
        // The stored position keeps its old value when the move fails.
        if (failSetPosition)
            return false;
        rec->position = p;
        return true;
    }
    Position3 position() const override { return rec->position; }
    void setMinDistance(float d) override { rec->minDistance = d; }
    bool play(const SoundBuffer& sound) override {
        const auto& s = static_cast<const RecordedSound&>(sound);
        log->plays.push_back({rec->index, s.path, rec->position});
        return true;
    }
    bool failSetPosition = false;
    std::shared_ptr<AudioLog> log;
    std::shared_ptr<VoiceRecord> rec;
};

class RecordingStream : public StreamBuffer {
  public:
    explicit RecordingStream(std::shared_ptr<StreamRecord> rec) : rec(std::move(rec)) {}
    ~RecordingStream() override { rec->alive = false; }
    std::uint32_t size() const override { return static_cast<std::uint32_t>(rec->data.size()); }
    std::uint8_t* lock(std::uint32_t offset, std::uint32_t bytes) override {
        // Refuses a second lock before unlock and any range past the end. Comparing bytes with
        // size() - offset, once offset <= size() is known, cannot wrap: with 100 bytes, offset 90
        // and bytes 10 succeed, bytes 11 return nullptr.
        if (rec->locked || offset > size() || bytes > size() - offset)
            return nullptr;
        rec->locked = true;
        rec->locks.emplace_back(offset, bytes);
        // Stale bytes stand out in the checks: a fill must write every byte it locked.
        std::memset(rec->data.data() + offset, 0xA5, bytes);
        return rec->data.data() + offset;
    }
    void unlock() override { rec->locked = false; }
    void play() override {
        rec->playing = true;
        ++rec->plays;
    }
    void stop() override {
        rec->playing = false;
        ++rec->stops;
    }
    bool playing() const override { return rec->playing; }
    void setVolume(int v) override { rec->volume = v; }
    int volume() const override { return rec->volume; }
    std::uint32_t playCursor() override { return rec->cursor; }
    std::shared_ptr<StreamRecord> rec;
};

class RecordingAudio : public AudioOutput {
  public:
    std::shared_ptr<AudioLog> log = std::make_shared<AudioLog>();
    // With 2, two voices are made and the third call returns nullptr; -1 is never decremented, so
    // it stays unlimited.
    int voicesLeft = -1;  // createVoice fails once this reaches 0; -1 never
    std::set<std::string> missingSounds;
    bool failStreams = false;
    Position3 listener;
    float distanceFactor = 1.0f;

    bool audible() const override { return false; }
    std::unique_ptr<Voice> createVoice() override {
        if (voicesLeft == 0)
            return nullptr;
        if (voicesLeft > 0)
            --voicesLeft;
        auto rec = std::make_shared<VoiceRecord>();
        rec->index = static_cast<int>(log->voices.size());
        log->voices.push_back(rec);
        return std::make_unique<RecordingVoice>(log, rec);
    }
    void setListenerPosition(const Position3& p) override { listener = p; }
    Position3 listenerPosition() const override { return listener; }
    void setDistanceFactor(float f) override { distanceFactor = f; }
    std::unique_ptr<SoundBuffer> loadSound(const std::string& path) override {
        log->loads.push_back(path);
        // The path is logged before the check, so missing sounds appear in loads too.
        if (missingSounds.count(path))
            return nullptr;
        return std::make_unique<RecordedSound>(path);
    }
    std::unique_ptr<StreamBuffer> createStream(int channels, int rate, std::uint32_t bytes) override {
        // The requested size first goes through streamBytes; a result of 0 fails like failStreams.
        bytes = streamBytes(channels, rate, bytes);
        if (failStreams || bytes == 0)
            return nullptr;
        auto rec = std::make_shared<StreamRecord>();
        rec->channels = channels;
        rec->rate = rate;
        // Zero-filled; bytes become 0xA5 only when a range of them is locked.
        rec->data.assign(bytes, 0);
        log->streams.push_back(rec);
        return std::make_unique<RecordingStream>(rec);
    }
};

}  // namespace platform::testing
