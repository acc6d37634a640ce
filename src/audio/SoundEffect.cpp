#include "audio/SoundEffect.h"

#include "audio/SoundSystem.h"

namespace audio {

int SoundEffect::load(const std::string& fileName, SoundSystem& system) {
    system_ = &system;
    sound_.reset();
    if (!system.output())
        return kSoundNotLoaded;
    sound_ = system.output()->loadSound(fileName);
    return sound_ ? kSoundOk : kSoundNotLoaded;
}

int SoundEffect::play(float x, float y, bool placed) {
    if (!system_)
        return kSoundNotLoaded;
    // The rotation and the move happen even for an effect whose file is missing: the voice is
    // taken all the same, as the pool order must not depend on which files loaded.
    platform::Voice* voice = system_->nextPath();
    if (!voice)
        return kSoundNoVoice;
    if (!placed) {
        const platform::Position3 l = system_->output()->listenerPosition();
        x = l.x;
        y = l.z;
    }
    if (!voice->setPosition({x, 50.0f, y}))
        return kSoundPlaceFailed;
    if (!sound_)
        return kSoundNotLoaded;
    return voice->play(*sound_) ? kSoundOk : kSoundPlayFailed;
}

void SoundEffect::release() {
    sound_.reset();
}

}  // namespace audio
