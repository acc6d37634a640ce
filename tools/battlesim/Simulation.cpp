#include "Simulation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "replay/Digest.h"

namespace battlesim {

// The battle runner's own digest hashes fewer fields than a replay's, in its own order.
using Digest = replay::Hasher;

Simulation::Simulation() {
    graphics_.setup(window_, config_.fullscreen, config_.width, config_.height);
    graphics_.textureFilter = static_cast<platform::Filter>(config_.textureFilter);
    assets_.loadAllAssets(graphics_, inputDevices_, window_);
    // No sound: the runner plays nothing, and playing draws no random numbers.
    battle_.equip(assets_, nullptr, config_);
}

int Simulation::load(const std::string& path, battle::Side side, battle::Difficulty difficulty,
                     unsigned seed) {
    // Seeded before loading: the artillery zones draw their first strike time as they load.
    std::srand(seed);
    return loadUnseeded(path, side, difficulty);
}

int Simulation::loadUnseeded(const std::string& path, battle::Side side, battle::Difficulty difficulty) {
    const int loaded = battle_.load(path, assets_);
    if (loaded == world::kLoadOk)
        begin(side, difficulty);
    return loaded;
}

int Simulation::loadTextUnseeded(const std::string& text, battle::Side side, battle::Difficulty difficulty) {
    const int loaded = battle_.loadText(text, assets_);
    if (loaded == world::kLoadOk)
        begin(side, difficulty);
    return loaded;
}

void Simulation::begin(battle::Side side, battle::Difficulty difficulty) {
    battle_.terrain.updateMaxX();
    battle_.terrain.updateMinY();
    shell::placeAtBattleStart(camera_, battle_.terrain, config_.width, config_.height);
    shell::clampCamera(camera_, config_.width, config_.height, battle_.terrain.maxX);
    battle_.start(side, difficulty);
    owners_.clear();
    for (const world::Flag& f : battle_.objects.flags())
        owners_.push_back(f.owner);
}

void Simulation::raiseArmies(int cap, float interval) {
    for (battle::Army* army : {&battle_.allied, &battle_.axis}) {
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
    battle::Army& allied = battle_.allied;
    battle::Army& axis = battle_.axis;
    const std::size_t alliedBefore = allied.bullets.size();
    const std::size_t axisBefore = axis.bullets.size();
    battle::BattleScene scene = battle_.scene();
    battle::spawnWaves(scene, dt);
    // The trails are paced by a millisecond clock; simulated time keeps runs reproducible.
    const auto nowMs = static_cast<std::uint32_t>(elapsedUnits_ * 20.0);
    battle::advanceBattle(scene, dt, nowMs, nullptr, input_);
    watch_.alliedShots += static_cast<long>(allied.bullets.size() - alliedBefore);
    watch_.axisShots += static_cast<long>(axis.bullets.size() - axisBefore);

    battle_.draw(graphics_.device(), static_cast<int>(camera_.x), static_cast<int>(camera_.y), nullptr);
}

void Simulation::stepSeats(const net::Step& step, net::Seats& seats) {
    ++frame_;
    elapsedUnits_ += static_cast<double>(step.elapsed);
    battle::BattleScene scene = battle_.scene();
    seats.takeArrivals(battle::spawnWaves(scene, step.elapsed), step);
    battle::BattleInput input{keyboard_, {}, 0.0f, 0.0f, seats.controls(step, battle_.allied, battle_.axis)};
    battle::advanceBattle(scene, step.elapsed, step.ticks, nullptr, input);
    seats.forgetDead(step.step);
    battle_.draw(graphics_.device(), static_cast<int>(camera_.x), static_cast<int>(camera_.y), nullptr);
}

std::uint64_t Simulation::stateDigest() const {
    return replay::battleDigest({battle_.allied, battle_.axis, battle_.effects, battle_.objects, 0.0f, 0.0f});
}

void Simulation::watchFrame(float dt) {
    const double frameSeconds = static_cast<double>(dt) * kSecondsPerTimeUnit;
    floorNow_.clear();
    watchSoldiers(battle_.allied, watch_.alliedWalked, frameSeconds);
    watchSoldiers(battle_.axis, watch_.axisWalked, frameSeconds);
    belowFloor_.swap(floorNow_);

    std::size_t i = 0;
    for (const world::Flag& f : battle_.objects.flags()) {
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
        if (battle_.terrain.findPolygonAt(s.x, s.y - 1.0f, true))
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
    for (const world::Flag& f : battle_.objects.flags())
        n += f.owner == &army ? 1 : 0;
    return n;
}

std::uint64_t battleDigest(const battle::Army& allied, const battle::Army& axis,
                           const world::MapObjects& objects) {
    Digest d;
    for (const battle::Army* army : {&allied, &axis}) {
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
    for (const world::Flag& f : objects.flags())
        d.add(f.owner == &allied ? 1 : f.owner == &axis ? 2 : 0);
    return d.value();
}

}  // namespace battlesim
