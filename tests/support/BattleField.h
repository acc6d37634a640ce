#pragma once
// A small battlefield for the battle tests: terrain and map objects, both armies facing each
// other with the W/S/A/D keys, the effects and a scripted keyboard for the player. The ground is
// left to each test, so one that needs a gap or a ramp builds it.
#include "battle/Army.h"
#include "battle/BattleEffects.h"
#include "battle/BattleUpdate.h"
#include "platform/testing/ScriptedInput.h"
#include "support/Blocks.h"
#include "world/MapObjects.h"
#include "world/Terrain.h"

namespace battle::testing {

struct BattleField {
    world::Terrain terrain;
    world::MapObjects map;
    Army allied, axis;
    BattleEffects effects;
    platform::testing::ScriptedKeyboard keys;
    BattleInput input{keys, {}, 0.0f, 0.0f};
    Soldier* player = nullptr;

    BattleField() {
        for (Army* army : {&allied, &axis}) {
            army->keyLeft = 'A';
            army->keyRight = 'D';
            army->keyCrouch = 'S';
            army->keyProne = 'W';
        }
        faceEachOther(allied, axis);
    }

    void block(float x0, float y0, float x1, float y1, int state = world::kStateSolid) {
        addBlock(terrain, x0, y0, x1, y1, state);
    }

    // A soldier already on the ground, standing.
    Soldier& grounded(Army& army, float x, int cls = Assault, float y = -100.0f) {
        Soldier& s = army.addSoldier(x, y);
        applyClass(s, cls);
        s.parachuting = false;
        s.walkFrame = 8;
        return s;
    }

    // One battle update of `army`, the other army as its enemy.
    void update(Army& army, float dt = 1.0f) {
        updateBattle(army, terrain, map.firstFlag(), dt, player, &army == &allied ? axis : allied, input,
                     effects);
    }
};

}  // namespace battle::testing
