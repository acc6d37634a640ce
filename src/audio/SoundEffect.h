#pragma once
// One effect loaded from a WAV file, played on the next voice of the sound system's pool.
#include <memory>
#include <string>

#include "platform/AudioOutput.h"

namespace audio {

class SoundSystem;

// Results: 0 on success, a negative code on failure.
constexpr int kSoundOk = 0;
constexpr int kSoundNotLoaded = -1;  // the file could not be loaded, or load was never called
constexpr int kSoundNoVoice = -2;    // the pool is empty
constexpr int kSoundPlaceFailed = -3;
constexpr int kSoundPlayFailed = -4;

class SoundEffect {
  public:
    int load(const std::string& fileName, SoundSystem& system);
    // Placed: the source stands at world (x, y), i.e. the 3-D point (x, 50, y). Not placed: it
    // stands level with the listener's world point, so it plays at full level.
    int play(float x, float y, bool placed);
    void release();
    bool loaded() const { return sound_ != nullptr; }

  private:
    SoundSystem* system_ = nullptr;
    std::unique_ptr<platform::SoundBuffer> sound_;
};

}  // namespace audio
