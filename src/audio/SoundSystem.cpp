#include "audio/SoundSystem.h"

#include <algorithm>

namespace audio {

void SoundSystem::init(platform::AudioOutput& output, int pathCount, float distanceFactor,
                       float minDistance) {
    release();
    output_ = &output;
    const int wanted = std::max(pathCount, 1);
    for (int i = 0; i < wanted; ++i) {
        auto voice = output.createVoice();
        if (!voice)
            break;
        pool_.push_back(std::move(voice));
    }
    // Applied to whatever pool was built: a short pool must not leave its voices at the default
    // minimum distance of 1, which would make every effect nearly inaudible.
    if (!pool_.empty())
        output.setDistanceFactor(distanceFactor);
    for (auto& voice : pool_)
        voice->setMinDistance(minDistance);
}

void SoundSystem::setListener(float x, float y, float z) {
    if (pool_.empty())
        return;
    output_->setListenerPosition({x, y, z});
}

platform::Voice* SoundSystem::nextPath() {
    if (pool_.empty())
        return nullptr;
    pool_.push_back(std::move(pool_.front()));
    pool_.pop_front();
    return pool_.back().get();
}

void SoundSystem::release() {
    pool_.clear();
    output_ = nullptr;
}

}  // namespace audio
