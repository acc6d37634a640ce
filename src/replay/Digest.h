#pragma once
// One number for the whole state of a battle: both armies with their soldiers, bullets, bombs
// and fragments, the effects, the flags and the camera. Two battles that went the same way
// give the same digest; the first difference anywhere changes it.
#include <cstdint>

namespace battle {
class Army;
class BattleEffects;
}  // namespace battle
namespace world {
class MapObjects;
}

namespace replay {

struct BattleView {
    const battle::Army& allied;
    const battle::Army& axis;
    const battle::BattleEffects& effects;
    const world::MapObjects& objects;
    float cameraX = 0.0f;
    float cameraY = 0.0f;
};

std::uint64_t battleDigest(const BattleView& battle);

}  // namespace replay
