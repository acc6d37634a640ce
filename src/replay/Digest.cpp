/*
 * Folds the battle's state into one FNV-1a hash in a fixed order: the allied army, the axis army,
 * particles, explosions, smoke, flag owners and the camera. Each list's length goes in before its
 * elements, so moving an element from one list to the next still changes the result.
 */
#include "replay/Digest.h"

#include "battle/Army.h"
#include "battle/BattleEffects.h"
#include "world/MapObjects.h"

namespace replay {

namespace {

using Digest = Hasher;

void addArmy(Digest& d, const battle::Army& army) {
    // Fields go in a fixed order. Reordering or adding any of them changes every digest, so
    // checkpoints in replays recorded before would no longer match.
    d.addAll(army.losses, army.reinforcementTimer, army.maxSoldiers, army.reinforcementInterval);
    d.add(army.soldiers.size());
    for (const battle::Soldier& s : army.soldiers) {
        d.addAll(s.x, s.y, s.previousX, s.aimAngle, s.crouch, s.proneProgress, s.heat, s.throwCharge);
        d.addAll(s.health, s.soldierClass, s.grenades, s.parachuting, s.dead, s.mood, s.missCount);
    }
    d.add(army.bullets.size());
    for (const battle::Bullet& b : army.bullets)
        d.addAll(b.x, b.y, b.vx, b.vy, b.spent);
    d.add(army.bombs.size());
    for (const battle::Bomb& b : army.bombs)
        d.addAll(b.x, b.y, b.vx, b.vy, b.kind, b.bounces, b.lifeTimer, b.spent);
    d.add(army.shrapnel.size());
    for (const battle::Shrapnel& s : army.shrapnel)
        d.addAll(s.x, s.y, s.vx, s.vy, s.spent);
    // Only whether a rally flag exists counts, not what it points at.
    d.add(army.rallyFlag == nullptr ? 0 : 1);
}

}  // namespace

std::uint64_t battleDigest(const BattleView& b) {
    Digest d;
    addArmy(d, b.allied);
    addArmy(d, b.axis);
    d.add(b.effects.particles.size());
    for (const battle::Particle& p : b.effects.particles)
        d.addAll(p.x, p.y, p.vx, p.vy, p.dead);
    d.add(b.effects.explosions.size());
    for (const battle::Explosion& e : b.effects.explosions)
        d.addAll(e.x, e.y, e.frame, e.dead);
    d.add(b.effects.smoke().size());
    for (const battle::SmokePuff& s : b.effects.smoke())
        d.addAll(s.x, s.y, s.vx, s.vy, s.fade, s.dead);
    // Owners are told apart by address: 1 for allied, 2 for axis, and 0 for no owner or any other.
    for (const world::Flag& f : b.objects.flags())
        d.addAll(f.owner == &b.allied ? 1 : f.owner == &b.axis ? 2 : 0);
    d.addAll(b.cameraX, b.cameraY);
    return d.value();
}

}  // namespace replay
