#pragma once
// The audio outputs the programs and tests open.
#include <memory>

#include "platform/AudioOutput.h"
#include "platform/Clock.h"

namespace platform {

// The default sound device through OpenAL Soft; without one, a silent output that keeps time,
// so the game runs silent instead of ending. Never nullptr. OpenAL has one current context per
// process, so at most one OpenAL output (this or a loopback one) may exist at a time.
std::unique_ptr<AudioOutput> openAudioOutput();

// Plays nothing; stream play cursors advance with `clock` (which must outlive the output and
// everything made by it).
std::unique_ptr<AudioOutput> openSilentAudio(const Clock& clock);

// OpenAL Soft mixing into memory instead of a device (ALC_SOFT_loopback); for tests of what
// is really heard.
class LoopbackAudio : public AudioOutput {
  public:
    // Mixes the next `frames` stereo frames as interleaved floats into `out`.
    virtual void render(float* out, int frames) = 0;
    virtual int rate() const = 0;
};

// nullptr when OpenAL Soft lacks the loopback extension or the format.
std::unique_ptr<LoopbackAudio> openLoopbackAudio(int rate);

}  // namespace platform
