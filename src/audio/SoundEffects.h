#pragma once
// Every effect of the game, in groups as the armies and the front end use them.
#include <array>

#include "audio/SoundEffect.h"

namespace audio {

struct SoundEffects {
    std::array<SoundEffect, 9> rifleShots;  // class * 3 + variant (assault, recon, support)
    std::array<SoundEffect, 4> bulletWhiz;
    SoundEffect mortarLaunch;
    SoundEffect shellImpact;
    SoundEffect bulletHit;
    std::array<SoundEffect, 4> grenades;  // three explosions, then the smoke grenade
    SoundEffect button;
    SoundEffect parachute;
    SoundEffect flagCapture;

    // Loads every file in the fixed order; a file that fails leaves that effect silent.
    // Returns the number of effects that loaded.
    int loadAll(SoundSystem& system);
    void releaseAll();
};

}  // namespace audio
