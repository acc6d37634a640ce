#pragma once
// The battle the game fights: the loaded battlefield, both sides and the effects, the images and
// settings the game hands them, and the battle's layers of the frame's drawing. The game owns one
// and so does the battle runner, so a seed and a battlefield give the same battle in both.
#include <cstdint>
#include <string>

#include "app/Config.h"
#include "battle/Army.h"
#include "battle/BattleEffects.h"
#include "battle/BattleStart.h"
#include "battle/BattleStep.h"
#include "platform/DrawDevice.h"
#include "render/LayerMarks.h"
#include "shell/Assets.h"
#include "world/BattlefieldFile.h"
#include "world/MapObjects.h"
#include "world/Overlays.h"
#include "world/Terrain.h"

namespace audio {
struct SoundEffects;
}

namespace shell {

inline constexpr std::uint32_t kAlliedTeamColour = 0xFF00FF00u;
inline constexpr std::uint32_t kAxisTeamColour = 0xFFFF0000u;

class GameBattle {
  public:
    world::Terrain terrain;
    world::OverlayList backOverlays;
    world::OverlayList frontOverlays;
    world::MapObjects objects;
    world::BattlefieldSettings settings;
    battle::Army allied;
    battle::Army axis;
    battle::BattleEffects effects;

    GameBattle() = default;
    GameBattle(const GameBattle&) = delete;
    GameBattle& operator=(const GameBattle&) = delete;

    // Start-up: hands every object its images (which stay owned by `assets`), the sides their
    // colours, directions and key codes, both sides the sounds (none: silent) and everything the
    // screen size and the texture filter.
    void equip(GameAssets& assets, audio::SoundEffects* sounds, const app::GameConfig& config);

    // Empties both sides' soldiers, bullets, bombs and fragments, then the effects.
    void clear();

    // Loads a battlefield and the graphics theme it names. A file that cannot be opened leaves the
    // previous battlefield, a broken one empty lists; the reader's result is returned.
    int load(const std::string& fileName, GameAssets& assets);
    // The same from a battlefield file's text (a replay's copy of it): kLoadOk or kLoadBroken.
    int loadText(const std::string& text, GameAssets& assets);
    // The bytes of the battlefield last loaded, as they were read.
    const std::string& fileBytes() const { return fileBytes_; }

    // The battle start on the loaded battlefield: caps, wave intervals, first waves and starting
    // flags by the player's side and the difficulty, then the rally flags those flags give.
    void start(battle::Side playerSide, battle::Difficulty difficulty);

    battle::BattleScene scene() { return {terrain, objects, allied, axis, effects}; }

    // The battle's layers of the frame's drawing, which also remove whatever the step flagged:
    // back terrain, particles, bullets, bombs, fragments, explosions, soldiers, flags, front
    // overlays, smoke, front terrain. True when a soldier draw removed `playerSoldier`. Without a
    // device (after a failed reload) the terrain and the effects are left out. `marks` hears where
    // each layer ends.
    bool draw(platform::DrawDevice* device, int camX, int camY, const battle::Soldier* playerSoldier,
              render::LayerMarks* marks = nullptr);

  private:
    void useTheme(GameAssets& assets);
    std::string fileBytes_;
};

}  // namespace shell
