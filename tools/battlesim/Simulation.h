#pragma once
// A battle on a loaded battlefield with both sides steered by the computer, advanced one frame at
// a time in the battle frame's order, without a window or a sound device. The battle runner and
// the battle benchmarks drive it.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <unordered_map>
#include <vector>

#include "battle/BattleEffects.h"
#include "battle/BattleStart.h"
#include "battle/BattleStep.h"
#include "platform/testing/CountingDevice.h"
#include "platform/testing/ScriptedInput.h"
#include "world/BattlefieldFile.h"
#include "world/MapObjects.h"
#include "world/Overlays.h"
#include "world/Terrain.h"

namespace battlesim {

// A time unit of the battle is 20 ms.
inline constexpr double kSecondsPerTimeUnit = 0.02;

// What the runner checks about a battle as it goes, counted over the whole run.
struct Watch {
    long alliedShots = 0;  // rifle bullets fired (counted by every step)
    long axisShots = 0;
    double alliedWalked = 0.0;  // px walked by the side's soldiers on the ground
    double axisWalked = 0.0;
    int flagChanges = 0;  // a flag changing owner, neutral included
    // Soldier-frames with a living soldier buried in solid terrain, and the longest time in
    // seconds any soldier spent at or below y = 0 in one go (nothing under him to stand on).
    long insideTerrain = 0;
    double longestBelowFloor = 0.0;
};

class Simulation {
  public:
    // Seeds rand() and loads the battlefield, then starts the battle. Returns the battlefield
    // reader's result (world::kLoadOk when the battle is ready).
    int load(const std::string& path, battle::Side side, battle::Difficulty difficulty, unsigned seed);

    // For benchmarks and soak runs: raises both sides' soldier cap to `cap` and sends their waves
    // every `interval` time units, so a battle keeps both sides at strength for as long as it runs.
    void raiseArmies(int cap, float interval);

    // One frame of `dt` time units: the waves, the step, and the draw pass's sweep of whatever
    // the step flagged, into a device that keeps nothing. Counts each side's rifle shots.
    void step(float dt);
    // After a step of `dt`: adds that frame to the rest of what `watch()` reports (walking,
    // buried or fallen soldiers, flag changes). Only the battle runner asks for it.
    void watchFrame(float dt);

    // A side is beaten when it has no flag to rally at and nobody left.
    bool alliedBeaten() const { return allied_.isBeaten(); }
    bool axisBeaten() const { return axis_.isBeaten(); }
    int flagsHeldBy(const battle::Army& army) const;
    // A digest of every soldier, projectile and flag owner: equal runs give equal digests.
    std::uint64_t digest() const;

    long frames() const { return frame_; }
    const Watch& watch() const { return watch_; }
    battle::Army& allied() { return allied_; }
    battle::Army& axis() { return axis_; }
    const battle::Army& allied() const { return allied_; }
    const battle::Army& axis() const { return axis_; }
    battle::BattleEffects& effects() { return effects_; }
    const world::Terrain& terrain() const { return terrain_; }
    world::MapObjects& objects() { return objects_; }

  private:
    void watchSoldiers(battle::Army& army, double& walked, double frameSeconds);

    world::Terrain terrain_;
    world::OverlayList background_;
    world::OverlayList foreground_;
    world::MapObjects objects_;
    world::BattlefieldSettings settings_;
    battle::Army allied_;
    battle::Army axis_;
    battle::BattleEffects effects_;
    battle::BattleScene scene_{terrain_, objects_, allied_, axis_, effects_};
    // Nobody is the player: the keyboard and mouse are never read.
    platform::testing::ScriptedKeyboard keyboard_;
    battle::BattleInput input_{keyboard_, {}, 0.0f, 0.0f};
    platform::testing::CountingDevice device_;
    long frame_ = 0;
    double elapsedUnits_ = 0.0;
    Watch watch_;
    std::vector<const battle::Army*> owners_;
    // How long each soldier has been below the battlefield, as of the last frame and this one.
    std::unordered_map<const battle::Soldier*, double> belowFloor_;
    std::unordered_map<const battle::Soldier*, double> floorNow_;
};

}  // namespace battlesim
