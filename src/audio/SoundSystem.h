#pragma once
// The pool of positional voices that sound effects play on in rotation, and the one listener.
#include <deque>
#include <memory>

#include "platform/AudioOutput.h"

namespace audio {

class SoundSystem {
  public:
    // Builds max(pathCount, 1) voices. A voice that cannot be made ends the building; the pool is
    // then smaller and the effects rotate over the voices that exist. The output never fails as
    // a whole: without a sound device it is the silent stand-in, so there is no fatal result.
    void init(platform::AudioOutput& output, int pathCount, float distanceFactor, float minDistance);
    // Puts the listener at the 3-D point (x, y, z); nothing while the pool is empty.
    void setListener(float x, float y, float z);
    // Takes the first voice of the pool, moves it to the end and returns it (nullptr if empty).
    platform::Voice* nextPath();
    void release();

    platform::AudioOutput* output() const { return output_; }
    std::size_t poolSize() const { return pool_.size(); }

  private:
    platform::AudioOutput* output_ = nullptr;
    std::deque<std::unique_ptr<platform::Voice>> pool_;
};

}  // namespace audio
