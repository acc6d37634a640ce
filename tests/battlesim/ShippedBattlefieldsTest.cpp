// Every battlefield the game ships, played by the computer on both sides for two simulated
// minutes: the battle must actually be fought, and nobody may end up buried or under the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "BattleSim.h"

namespace battlesim {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> shippedBattlefields() {
    std::vector<std::string> maps;
    for (const auto& entry : fs::directory_iterator(fs::path(VELMORA_DATA_DIR) / "Maps"))
        if (entry.path().extension() == ".bfd")
            maps.push_back(entry.path().string());
    std::sort(maps.begin(), maps.end());
    return maps;
}

TEST(ShippedBattlefields, EachIsFoughtOverAndReproducible) {
    const std::vector<std::string> maps = shippedBattlefields();
    ASSERT_EQ(maps.size(), 14u);
    int index = 0;
    for (const std::string& map : maps) {
        SCOPED_TRACE(map);
        Options options;
        options.map = map;
        // Alternate the side whose row of the difficulty table applies.
        options.side = index++ % 2 == 0 ? battle::Side::Allied : battle::Side::Axis;
        options.difficulty = battle::Difficulty::Hard;
        options.seed = 7;
        options.seconds = 120;
        std::ostringstream out, err, again;
        Outcome o, o2;
        ASSERT_EQ(runBattle(options, out, err, &o), 0) << err.str();
        ASSERT_EQ(runBattle(options, again, err, &o2), 0);
        EXPECT_EQ(out.str(), again.str());
        EXPECT_EQ(o.digest, o2.digest);

        const Watch& w = o.watch;
        EXPECT_GT(w.alliedShots, 0);
        EXPECT_GT(w.axisShots, 0);
        EXPECT_GT(w.alliedWalked, 100.0);
        EXPECT_GT(w.axisWalked, 100.0);
        EXPECT_TRUE(w.flagChanges > 0 || std::string(o.beaten) != "none");
        EXPECT_EQ(w.insideTerrain, 0);
        EXPECT_LE(w.longestBelowFloor, 2.0);
        EXPECT_GT(o.alliedLosses + o.axisLosses, 0);
    }
}

}  // namespace
}  // namespace battlesim
