// The runner fights the game's battle: one battlefield and one seed, stepped through the game's
// own frames and through the runner, end in the same state.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "GameRig.h"
#include "Simulation.h"
#include "support/Blocks.h"

namespace battlesim {
namespace {

constexpr unsigned kSeed = 20261213;
constexpr std::uint32_t kFrameMs = 20;  // one time unit a frame
constexpr int kFrames = 9000;           // three simulated minutes

// 2400 px of flat ground with flags at 300, 900, 1500 and 2100, an artillery zone at each, so
// shells keep falling among the soldiers wherever they stand and some die standing.
void writeField(const std::string& path, int alliedFlags, int axisFlags) {
    world::Terrain terrain;
    world::OverlayList back, front;
    world::MapObjects objects;
    battle::testing::addBlock(terrain, 0, -100, 2400, 0);
    for (float x : {300.0f, 900.0f, 1500.0f, 2100.0f}) {
        objects.addFlag(x, -100);
        objects.addZone(x, -100);
    }
    world::BattlefieldSettings settings;
    settings.alliedFlags = alliedFlags;
    settings.axisFlags = axisFlags;
    settings.weatherType = 0;
    ASSERT_TRUE(world::saveBattlefield(path, terrain, back, front, objects, settings));
}

struct Case {
    const char* name;
    int team;  // the player's choice on the skirmish screen
    int alliedFlags;
    int axisFlags;
    battle::Side runnerSide;  // the row of the difficulty table the game's choice gives
};

// The game always gives the player a soldier of his side once one lands, so its battle is the
// runner's only while nobody takes the player's seat: when the player's side holds no flag (it
// never gets a soldier), or, to see both sides fight, when the choice names neither side.
TEST(GameAndRunner, SameBattlefieldAndSeedGiveTheSameBattle) {
    const Case cases[] = {
        {"the player's side holds no flag", shell::kTeamAllied, 0, 2, battle::Side::Allied},
        {"nobody takes the player's seat", 2, 2, 2, battle::Side::Axis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game_test::Rig rig(800, 600, false);
        // Scenery without weather and no music: nothing but the battle draws random numbers once
        // the skirmish starts (rain and snow redraw their drops, the play list picks a track).
        for (const char* name : shell::kMenuBattlefields)
            game_test::writeBattlefield(name, 3000, 0);
        writeField("Maps/Field.bfd", c.alliedFlags, c.axisFlags);
        rig.config.music = false;
        rig.game = std::make_unique<shell::GameProgram>(
            rig.config,
            shell::PlatformServices{rig.window, rig.graphics, rig.mice, rig.keyboard, rig.clock, rig.audio});
        rig.start();
        rig.frame(kFrameMs);
        rig.clickItem(rig.game->menus().title, rig.game->menus().titleSkirmish);
        rig.game->frontEnd().team = c.team;
        // The game's generator as the runner seeds it, just before the battlefield loads.
        std::srand(kSeed);
        // Start: the click's frame and the release's frame are the battle's first two.
        rig.clickItem(rig.game->menus().skirmish, rig.game->menus().start);
        ASSERT_TRUE(rig.game->battleAdvances());
        for (int frame = 2; frame < kFrames; ++frame)
            rig.frame(kFrameMs);
        ASSERT_EQ(rig.game->playerSoldier(), nullptr);

        Simulation sim;
        ASSERT_EQ(sim.load("Maps/Field.bfd", c.runnerSide, battle::Difficulty::Easy, kSeed), world::kLoadOk);
        for (int frame = 0; frame < kFrames; ++frame)
            sim.step(static_cast<float>(kFrameMs) / 20.0f);

        shell::GameProgram& game = *rig.game;
        // Soldiers died on their feet, so fall animations played and bled when they ended.
        EXPECT_GT(game.axis().losses, 0);
        if (c.alliedFlags > 0) {
            EXPECT_GT(game.allied().losses, 0);
        }
        EXPECT_EQ(sim.allied().losses, game.allied().losses);
        EXPECT_EQ(sim.axis().losses, game.axis().losses);
        EXPECT_EQ(sim.allied().soldierCount(), game.allied().soldierCount());
        EXPECT_EQ(sim.axis().soldierCount(), game.axis().soldierCount());
        EXPECT_EQ(sim.digest(), battleDigest(game.allied(), game.axis(), game.mapObjects()));
    }
}

// Width and height from a BMP file's header; (0, 0) when it cannot be read.
std::pair<int, int> bmpSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[26] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) || header[0] != 'B' || header[1] != 'M')
        return {0, 0};
    auto field = [&](int at) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(header[at]) | header[at + 1] << 8 |
                                         header[at + 2] << 16 |
                                         static_cast<std::uint32_t>(header[at + 3]) << 24);
    };
    return {field(18), std::abs(field(22))};
}

// The soldier drawing measures its images; the runner's have the sizes of the game's files.
TEST(GameAndRunner, RunnerHoldsTheGamesSoldierImagesAtTheirSizes) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(VELMORA_DATA_DIR);
    Simulation sim;
    std::filesystem::current_path(previous);
    for (bool axis : {false, true}) {
        const shell::SoldierSpriteSet& set = axis ? sim.assets().axisSoldiers : sim.assets().alliedSoldiers;
        for (int i = 0; i < shell::kSoldierImages; ++i) {
            const std::string file = shell::soldierImageFile(i, axis);
            SCOPED_TRACE(file);
            const auto [width, height] = bmpSize(std::string(VELMORA_DATA_DIR) + "/" + file);
            ASSERT_GT(width, 0);
            EXPECT_EQ(set[static_cast<std::size_t>(i)].width(), width);
            EXPECT_EQ(set[static_cast<std::size_t>(i)].height(), height);
        }
    }
}

}  // namespace
}  // namespace battlesim
