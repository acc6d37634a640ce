/*
 * Loads and releases the fixed set of effects in SoundEffects. loadAll hands every effect the
 * sound system through SoundEffect::load and counts only the loads that succeed. releaseAll drops
 * each loaded sound.
 */
#include "audio/SoundEffects.h"

#include <string>

namespace audio {

int SoundEffects::loadAll(SoundSystem& system) {
    int loaded = 0;
    // Every effect is given the system even when its file fails, so a failed effect still takes
    // its turn in the voice rotation when played.
    auto load = [&](SoundEffect& e, const std::string& name) {
        if (e.load(name, system) == kSoundOk)
            ++loaded;
    };
    static const char* const kRifles[9] = {
        "sfx/assaultrifle0.wav", "sfx/assaultrifle1.wav", "sfx/assaultrifle2.wav",
        "sfx/reconrifle0.wav",   "sfx/reconrifle1.wav",   "sfx/reconrifle2.wav",
        "sfx/supportrifle0.wav", "sfx/supportrifle1.wav", "sfx/supportrifle2.wav"};
    for (int i = 0; i < 9; ++i)
        load(rifleShots[i], kRifles[i]);
    for (int i = 0; i < 4; ++i)
        load(bulletWhiz[i], "sfx/bulletwhiz" + std::to_string(i) + ".wav");
    load(mortarLaunch, "sfx/mortarlaunch.wav");
    load(shellImpact, "sfx/shellimpact.wav");
    load(bulletHit, "sfx/bullethit.wav");
    for (int i = 0; i < 3; ++i)
        load(grenades[i], "sfx/grenade" + std::to_string(i) + ".wav");
    // The smoke grenade fills the fourth slot, after the three numbered explosions.
    load(grenades[3], "sfx/smokegrenade.wav");
    load(button, "sfx/button.wav");
    load(parachute, "sfx/parachute.wav");
    load(flagCapture, "sfx/flagcapture.wav");
    return loaded;
}

// Each effect keeps its sound system after release, so a later play still takes a voice and
// returns kSoundNotLoaded.
void SoundEffects::releaseAll() {
    for (auto& e : rifleShots)
        e.release();
    for (auto& e : bulletWhiz)
        e.release();
    mortarLaunch.release();
    shellImpact.release();
    button.release();
    flagCapture.release();
    parachute.release();
    bulletHit.release();
    for (auto& e : grenades)
        e.release();
}

}  // namespace audio
