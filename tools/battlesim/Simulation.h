#pragma once
// The game's battle on a loaded battlefield with both sides steered by the computer: the same
// objects with the same images and settings the game hands them, advanced one frame at a time in
// the battle frame's order and drawn into a device that keeps nothing, without a window or a
// sound device. It is the game's battle with nobody at the player's seat. The battle runner and
// the battle benchmarks drive it.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <unordered_map>
#include <vector>

#include "DiscardingGraphics.h"
#include "app/Config.h"
#include "battle/BattleEffects.h"
#include "battle/BattleStart.h"
#include "battle/BattleStep.h"
#include "input/InputDevices.h"
#include "net/Seats.h"
#include "platform/testing/RecordingDevice.h"
#include "platform/testing/ScriptedInput.h"
#include "render/GraphicsDevice.h"
#include "shell/Assets.h"
#include "shell/Camera.h"
#include "shell/GameBattle.h"
#include "world/BattlefieldFile.h"
#include "world/MapObjects.h"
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

// A digest of every soldier, projectile and flag owner: equal battles give equal digests.
std::uint64_t battleDigest(const battle::Army& allied, const battle::Army& axis,
                           const world::MapObjects& objects);

class Simulation {
  public:
    // Loads the game's images (from the working directory, as the game does) through a device
    // that keeps nothing, and hands them and the default settings to the battle.
    Simulation();

    // Seeds rand() and loads the battlefield, then starts the battle. Returns the battlefield
    // reader's result (world::kLoadOk when the battle is ready).
    int load(const std::string& path, battle::Side side, battle::Difficulty difficulty, unsigned seed);
    // The same from the generator as it stands (a network battle sets it from the host's).
    int loadUnseeded(const std::string& path, battle::Side side, battle::Difficulty difficulty);
    // The same from a battlefield file's bytes (a replay carries them).
    int loadTextUnseeded(const std::string& text, battle::Side side, battle::Difficulty difficulty);

    // For benchmarks and soak runs: raises both sides' soldier cap to `cap` and sends their waves
    // every `interval` time units, so a battle keeps both sides at strength for as long as it runs.
    void raiseArmies(int cap, float interval);

    // One frame of `dt` time units: the waves, the step, and the battle's layers of the drawing,
    // which sweep whatever the step flagged, into a device that keeps nothing. Counts each side's
    // rifle shots.
    void step(float dt);
    // One step of a battle of several players: the waves, the seats' newcomers, the step with
    // the seats' requests, and the sweep (the seats let their dead go first).
    void stepSeats(const net::Step& step, net::Seats& seats);
    // After a step of `dt`: adds that frame to the rest of what `watch()` reports (walking,
    // buried or fallen soldiers, flag changes). Only the battle runner asks for it.
    void watchFrame(float dt);

    // A side is beaten when it has no flag to rally at and nobody left.
    bool alliedBeaten() const { return battle_.allied.isBeaten(); }
    bool axisBeaten() const { return battle_.axis.isBeaten(); }
    int flagsHeldBy(const battle::Army& army) const;
    std::uint64_t digest() const { return battleDigest(battle_.allied, battle_.axis, battle_.objects); }
    // The replays' digest of the whole battle, without a camera (every player's differs).
    std::uint64_t stateDigest() const;

    long frames() const { return frame_; }
    const Watch& watch() const { return watch_; }
    battle::Army& allied() { return battle_.allied; }
    battle::Army& axis() { return battle_.axis; }
    const battle::Army& allied() const { return battle_.allied; }
    const battle::Army& axis() const { return battle_.axis; }
    battle::BattleEffects& effects() { return battle_.effects; }
    const world::Terrain& terrain() const { return battle_.terrain; }
    world::MapObjects& objects() { return battle_.objects; }
    const shell::GameAssets& assets() const { return assets_; }

  private:
    // The battle's start once the battlefield is loaded.
    void begin(battle::Side side, battle::Difficulty difficulty);
    void watchSoldiers(battle::Army& army, double& walked, double frameSeconds);

    // The game's settings as a fresh config file gives them: screen size, filter, keys.
    app::GameConfig config_;
    // The platform the images are loaded through, declared before the assets, as in the game,
    // so the images go before their device.
    DiscardingGraphics graphicsSystem_;
    platform::testing::FakeWindow window_;
    render::GraphicsDevice graphics_{graphicsSystem_};
    platform::testing::ScriptedMouseSystem mice_;
    input::InputDevices inputDevices_{mice_};
    shell::GameAssets assets_;
    shell::GameBattle battle_;
    // The view the game starts the battle with; it stays there, as nobody moves the mouse.
    shell::Camera camera_;
    // Nobody is the player: the keyboard and mouse are never read.
    platform::testing::ScriptedKeyboard keyboard_;
    battle::BattleInput input_{keyboard_, {}, 0.0f, 0.0f};
    long frame_ = 0;
    double elapsedUnits_ = 0.0;
    Watch watch_;
    std::vector<const battle::Army*> owners_;
    // How long each soldier has been below the battlefield, as of the last frame and this one.
    std::unordered_map<const battle::Soldier*, double> belowFloor_;
    std::unordered_map<const battle::Soldier*, double> floorNow_;
};

}  // namespace battlesim
