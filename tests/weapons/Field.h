#pragma once
// A small battlefield for the weapon tests: solid ground 100 px deep from x = 0 to 2000, both
// armies facing each other, and the game's sounds on a recording output.
#include <string>
#include <vector>

#include "audio/SoundEffects.h"
#include "audio/SoundSystem.h"
#include "platform/testing/RecordingAudio.h"
#include "support/BattleField.h"

namespace battle::testing {

struct Field : BattleField {
    platform::testing::RecordingAudio out;
    audio::SoundSystem system;
    audio::SoundEffects sounds;

    Field() {
        block(0, -100, 2000, 0);
        terrain.updateMaxX();
        terrain.updateMinY();
        system.init(out, 8, 0.1f, 300.0f);
        sounds.loadAll(system);
        allied.setSounds(&sounds);
        axis.setSounds(&sounds);
    }
    ~Field() { system.release(); }

    std::vector<std::string> played() const {
        std::vector<std::string> names;
        for (const auto& p : out.log->plays)
            names.push_back(p.sound);
        return names;
    }
};

}  // namespace battle::testing
