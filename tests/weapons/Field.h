#pragma once
// A small battlefield for the weapon tests: solid ground 100 px deep from x = 0 to 2000, both
// armies facing each other, and the game's sounds on a recording output.
#include <string>
#include <vector>

#include "audio/SoundEffects.h"
#include "audio/SoundSystem.h"
#include "battle/Army.h"
#include "battle/BattleEffects.h"
#include "battle/BattleUpdate.h"
#include "platform/testing/RecordingAudio.h"
#include "platform/testing/ScriptedInput.h"
#include "world/MapObjects.h"
#include "world/Terrain.h"

namespace battle::testing {

struct Field {
    world::Terrain terrain;
    world::MapObjects map;
    Army allied, axis;
    BattleEffects effects;
    platform::testing::RecordingAudio out;
    audio::SoundSystem system;
    audio::SoundEffects sounds;
    platform::testing::ScriptedKeyboard keys;
    BattleInput input{keys, {}, 0.0f, 0.0f};
    Soldier* player = nullptr;

    Field() {
        block(0, -100, 2000, 0);
        terrain.updateMaxX();
        terrain.updateMinY();
        system.init(out, 8, 0.1f, 300.0f);
        sounds.loadAll(system);
        for (Army* army : {&allied, &axis}) {
            army->setSounds(&sounds);
            army->keyLeft = 'A';
            army->keyRight = 'D';
            army->keyCrouch = 'S';
            army->keyProne = 'W';
        }
        allied.setDirection(1);
        axis.setDirection(-1);
        allied.setOpponent(&axis);
        axis.setOpponent(&allied);
    }
    ~Field() { system.release(); }

    // Two triangles covering the rectangle; state 1 solid, 2 hollow, 0 behind everything.
    void block(float x0, float y0, float x1, float y1, int state = world::kStateSolid) {
        auto* tl = terrain.addVertex(x0, y0);
        auto* tr = terrain.addVertex(x1, y0);
        auto* br = terrain.addVertex(x1, y1);
        auto* bl = terrain.addVertex(x0, y1);
        terrain.addPolygon(tl, tr, br, 0)->state = state;
        terrain.addPolygon(tl, br, bl, 0)->state = state;
    }

    // A soldier standing on the ground.
    Soldier& grounded(Army& army, float x, int cls, float y = -100.0f) {
        Soldier& s = army.addSoldier(x, y);
        applyClass(s, cls);
        s.parachuting = false;
        s.walkFrame = 8;
        return s;
    }

    void update(Army& army, float dt = 1.0f) {
        updateBattle(army, terrain, map.firstFlag(), dt, player, &army == &allied ? axis : allied, input,
                     effects);
    }

    std::vector<std::string> played() const {
        std::vector<std::string> names;
        for (const auto& p : out.log->plays)
            names.push_back(p.sound);
        return names;
    }
};

}  // namespace battle::testing
