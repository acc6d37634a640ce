#include "Simulation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace battlesim {

namespace {

// FNV-1a over the bytes of each value.
struct Digest {
    std::uint64_t h = 1469598103934665603ull;
    template <typename T>
    void add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes) {
            h ^= b;
            h *= 1099511628211ull;
        }
    }
};

}  // namespace

int Simulation::load(const std::string& path, battle::Side side, battle::Difficulty difficulty,
                     unsigned seed) {
    // Seeded before loading: the artillery zones draw their first strike time as they load.
    std::srand(seed);
    const int loaded = world::loadBattlefield(path, terrain_, background_, foreground_, objects_, settings_);
    if (loaded != world::kLoadOk)
        return loaded;
    terrain_.updateMaxX();
    terrain_.updateMinY();

    battle::faceEachOther(allied_, axis_);
    battle::startBattle(allied_, axis_, side, difficulty, objects_.firstFlag(), settings_.alliedFlags,
                        settings_.axisFlags);
    owners_.clear();
    for (const world::Flag& f : objects_.flags())
        owners_.push_back(f.owner);
    return loaded;
}

void Simulation::raiseArmies(int cap, float interval) {
    for (battle::Army* army : {&allied_, &axis_}) {
        army->maxSoldiers = cap;
        army->reinforcementInterval = interval;
        army->reinforcementTimer = std::min(army->reinforcementTimer, interval);
    }
}

void Simulation::step(float dt) {
    ++frame_;
    elapsedUnits_ += static_cast<double>(dt);
    // Nothing leaves a list during the step, so what it adds to the bullet lists is this
    // frame's rifle shots.
    const std::size_t alliedBefore = allied_.bullets.size();
    const std::size_t axisBefore = axis_.bullets.size();
    battle::spawnWaves(scene_, dt);
    // The trails are paced by a millisecond clock; simulated time keeps runs reproducible.
    const auto nowMs = static_cast<std::uint32_t>(elapsedUnits_ * 20.0);
    battle::advanceBattle(scene_, dt, nowMs, nullptr, input_);
    watch_.alliedShots += static_cast<long>(allied_.bullets.size() - alliedBefore);
    watch_.axisShots += static_cast<long>(axis_.bullets.size() - axisBefore);

    // The simulation's part of the draw pass, in the frame's order.
    effects_.drawParticles(device_, 0, 0);
    for (battle::Army* army : {&allied_, &axis_})
        army->drawBullets(0, 0);
    for (battle::Army* army : {&allied_, &axis_})
        army->drawBombs(0, 0);
    for (battle::Army* army : {&allied_, &axis_})
        army->drawShrapnel(0, 0);
    effects_.drawExplosions(device_, 0, 0);
    allied_.drawSoldiers(0, 0, nullptr);
    axis_.drawSoldiers(0, 0, nullptr);
    effects_.drawSmoke(device_, 0, 0);
}

void Simulation::watchFrame(float dt) {
    const double frameSeconds = static_cast<double>(dt) * kSecondsPerTimeUnit;
    floorNow_.clear();
    watchSoldiers(allied_, watch_.alliedWalked, frameSeconds);
    watchSoldiers(axis_, watch_.axisWalked, frameSeconds);
    belowFloor_.swap(floorNow_);

    std::size_t i = 0;
    for (const world::Flag& f : objects_.flags()) {
        if (i < owners_.size() && owners_[i] != f.owner) {
            ++watch_.flagChanges;
            owners_[i] = f.owner;
        }
        ++i;
    }
}

void Simulation::watchSoldiers(battle::Army& army, double& walked, double frameSeconds) {
    // Runs after the sweep: everyone still listed is alive.
    for (const battle::Soldier& s : army.soldiers) {
        if (!s.parachuting)
            walked += std::fabs(s.x - s.previousX);
        // One pixel above the feet: the lead the enemy's computer soldiers put on a target is
        // taken back by adding it again, which can leave his y a fraction of a pixel into the
        // ground until his next update; buried is what counts.
        if (terrain_.findPolygonAt(s.x, s.y - 1.0f, true))
            ++watch_.insideTerrain;
        if (s.y >= 0.0f) {
            const auto before = belowFloor_.find(&s);
            const double seconds = (before == belowFloor_.end() ? 0.0 : before->second) + frameSeconds;
            floorNow_[&s] = seconds;
            watch_.longestBelowFloor = std::max(watch_.longestBelowFloor, seconds);
        }
    }
}

int Simulation::flagsHeldBy(const battle::Army& army) const {
    int n = 0;
    for (const world::Flag& f : objects_.flags())
        n += f.owner == &army ? 1 : 0;
    return n;
}

std::uint64_t Simulation::digest() const {
    Digest d;
    for (const battle::Army* army : {&allied_, &axis_}) {
        d.add(army->losses);
        d.add(army->reinforcementTimer);
        for (const battle::Soldier& s : army->soldiers) {
            for (float v : {s.x, s.y, s.aimAngle, s.crouch, s.proneProgress, s.heat, s.throwCharge})
                d.add(v);
            d.add(s.health);
            d.add(s.soldierClass);
            d.add(s.grenades);
        }
        for (const battle::Bullet& b : army->bullets) {
            d.add(b.x);
            d.add(b.y);
        }
        for (const battle::Bomb& b : army->bombs) {
            d.add(b.x);
            d.add(b.y);
        }
    }
    for (const world::Flag& f : objects_.flags())
        d.add(f.owner == &allied_ ? 1 : f.owner == &axis_ ? 2 : 0);
    return d.h;
}

}  // namespace battlesim
