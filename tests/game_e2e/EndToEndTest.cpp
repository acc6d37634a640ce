// Starts the real game in a copy of the data tree under a private X server, clicks through the
// title and skirmish screens with xdotool, lets the battle run until the player's soldier has
// landed, fires, and checks screenshots of the three screens. Every start of the game fights a
// different battle, so the skirmish is fought on a battlefield of the test's own where nothing can
// reach the player's soldier in its first seconds: on a shipped one he may already have fallen
// by the time of the screenshot.
// Arguments: the game binary, the data tree, a directory for the screenshots.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/EndToEnd.h"
#include "support/XSession.h"
#include "world/BattlefieldFile.h"
#include "world/MapObjects.h"
#include "world/Overlays.h"
#include "world/Terrain.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string gBinary;
std::string gData;
std::string gArtefactDir;

using testsupport::run;

using testsupport::Shot;

bool yellowText(const unsigned char* p) {
    return p[0] > 220 && p[1] > 220 && p[2] < 60;
}

std::string waitForWindow(testsupport::ChildProcess& game) {
    return game.waitForWindow("--name '^Velmora$'");
}

using testsupport::click;
using testsupport::moveBy;

class GameEndToEnd : public testsupport::ProgramEndToEnd {
  protected:
    GameEndToEnd()
        : ProgramEndToEnd(gBinary, gData, "game_e2e <game> <data dir> <artefact dir>", "velmora_game_e2e") {}

    void SetUp() override {
        ProgramEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const auto& entry : fs::directory_iterator(dir_ / "Maps"))
            fs::remove(entry.path());
        writeQuietBattlefield((dir_ / "Maps" / "Quiet.bfd").string());
    }

    // 6000 px of ground 400 px deep in the default theme's three textures, no weather, no artillery zones,
    // and one flag for each side 4800 px apart: the enemy lands far beyond rifle range and needs half a
    // minute to walk into it.
    static void writeQuietBattlefield(const std::string& path) {
        world::Terrain terrain;
        world::OverlayList back, front;
        world::MapObjects objects;
        // Three bands, one for each of the theme's textures.
        const float bands[] = {-400, -340, -280, 0};
        for (int slot = 0; slot < 3; ++slot) {
            auto* tl = terrain.addVertex(0, bands[slot]);
            auto* tr = terrain.addVertex(6000, bands[slot]);
            auto* br = terrain.addVertex(6000, bands[slot + 1]);
            auto* bl = terrain.addVertex(0, bands[slot + 1]);
            terrain.addPolygon(tl, tr, br, slot);
            terrain.addPolygon(tl, br, bl, slot);
        }
        objects.addFlag(600, -400);
        objects.addFlag(5400, -400);
        world::BattlefieldSettings settings;
        settings.weatherType = 0;
        settings.backgroundColour = 0xFFD8E6F4u;
        ASSERT_TRUE(world::saveBattlefield(path, terrain, back, front, objects, settings));
    }

    // Screenshot of the root window, saved as an artefact, cut to the game window.
    Shot shoot(const std::string& window, const std::string& name) {
        Shot shot =
            testsupport::shootWindow(window, (fs::path(gArtefactDir) / name).string(), dir_, 800, 600);
        EXPECT_TRUE(shot.complete) << name;
        return shot;
    }
};

TEST_F(GameEndToEnd, TitleSkirmishAndBattle) {
    testsupport::ChildProcess game(gBinary, dir_, fs::path(gArtefactDir) / "game.stderr.txt");
    const std::string window = waitForWindow(game);
    ASSERT_FALSE(window.empty()) << "no game window: " << game.errorOutput();
    // Windowed, the game opens at the screen's top-left corner (no window manager moves it here).
    EXPECT_EQ(testsupport::windowOrigin(window), std::make_pair(0, 0));
    // The window opens before the assets are loaded, and the fade from black takes 1.3 s more:
    // wait for the title, however slow the machine.
    Shot title;
    for (int i = 0; i < 30; ++i) {
        std::this_thread::sleep_for(1s);
        title = shoot(window, "game-title.png");
        if (title.count(200, 50, 600, 150, yellowText) > 200)
            break;
    }
    std::this_thread::sleep_for(1s);
    title = shoot(window, "game-title.png");
    // "VELMORA" in yellow round (400, 100); the title panel's buttons in the centre.
    EXPECT_GT(title.count(200, 50, 600, 150, yellowText), 200);
    const auto stone = [](const unsigned char* p) { return !(p[0] == 255 && p[1] == 255 && p[2] == 255); };
    EXPECT_GT(title.count(325, 260, 475, 340, stone), 150 * 80 / 2);

    // The cursor starts at (500, 500); "Skirmish" is centred at (400, 277).
    moveBy(-133, -297);
    click();
    std::this_thread::sleep_for(500ms);
    const Shot skirmish = shoot(window, "game-skirmish.png");
    // The skirmish panel spans (250, 230)-(550, 370), with item labels in dark yellow.
    const auto label = [](const unsigned char* p) {
        return p[0] > 150 && p[1] > 150 && p[2] < 90 && !(p[0] > 240 && p[1] > 240);
    };
    EXPECT_GT(skirmish.count(250, 230, 550, 370, label), 100);
    EXPECT_GT(skirmish.count(200, 50, 600, 150, yellowText), 200);

    // "Start" is centred at (475, 337).
    moveBy(100, 80);
    click();
    ASSERT_TRUE(game.running());
    // First wave after 6 s, then the parachute descent.
    std::this_thread::sleep_for(16s);
    click();  // fire
    // Aim at the sky: the cursor goes 150 px up from the centre, where it waited for the soldier.
    moveBy(0, -200);
    std::this_thread::sleep_for(1s);
    const Shot battle = shoot(window, "game-battle.png");
    ASSERT_TRUE(game.running());
    // No title any more, no menu panel in the centre.
    EXPECT_LT(battle.count(200, 50, 600, 150, yellowText), 20);
    EXPECT_LT(battle.count(250, 230, 550, 370, label), 20);
    // The terrain fills the lower half of the view with many more colours than the sky.
    std::vector<bool> seen(1 << 15);
    int colours = 0;
    for (int y = 450; y < 600; y += 2)
        for (int x = 0; x < 800; x += 2) {
            const unsigned char* p = battle.at(x, y);
            const int key = (p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3);
            if (!seen[key]) {
                seen[key] = true;
                ++colours;
            }
        }
    EXPECT_GT(colours, 60);
    // The player's soldier stands below the cursor (the view leads only upward here), with the
    // bright green marker of his remaining health.
    const auto green = [](const unsigned char* p) { return p[1] > 200 && p[0] < 90 && p[2] < 90; };
    EXPECT_GT(battle.count(370, 300, 430, 480, green), 5);
    // The crosshair is drawn at (cursor x - 8, cursor y - 9), half transparent: its red centre dot
    // lies on the cursor and its dark ring shows where the picture has it.
    const auto red = [](const unsigned char* p) { return p[0] > p[1] + 30 && p[0] > p[2] + 30; };
    EXPECT_GT(battle.count(398, 148, 403, 153, red), 0);
    const std::string cross = (dir_ / "cross.rgb").string();
    ASSERT_TRUE(
        run("convert '" + (dir_ / "Graphics" / "crosshair.bmp").string() + "' -depth 8 rgb:'" + cross + "'"));
    std::ifstream in(cross, std::ios::binary);
    const std::vector<unsigned char> picture((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(picture.size(), 17u * 19u * 3u);
    double ring = 0, clear = 0;
    int ringCount = 0, clearCount = 0;
    for (int j = 0; j < 19; ++j)
        for (int i = 0; i < 17; ++i) {
            const unsigned char* c = &picture[(j * 17 + i) * 3];
            const unsigned char* p = battle.at(392 + i, 141 + j);
            const double lum = p[0] + p[1] + p[2];
            if (c[0] < 80 && c[1] < 80 && c[2] < 80) {
                ring += lum;
                ++ringCount;
            } else if (c[0] == 255 && c[1] == 255 && c[2] == 255) {
                clear += lum;
                ++clearCount;
            }
        }
    ASSERT_GT(ringCount, 0);
    ASSERT_GT(clearCount, 0);
    EXPECT_LT(ring / ringCount, clear / clearCount - 60) << "no crosshair ring at the cursor";
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The fault runs: the data tree damaged as a stranger's download or a full disk may leave it, the
// game stopped by a signal in the middle of a battle. The game must end at once with 0 and
// without a sanitizer report.
class GameOnDamagedData : public GameEndToEnd {
  protected:
    void SetUp() override {
        GameEndToEnd::SetUp();
        if (IsSkipped())
            return;
        errorLog_ =
            fs::path(gArtefactDir) /
            (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".stderr.txt");
        // Every theme lacks some of its images.
        for (const auto& theme : fs::directory_iterator(dir_ / "Graphics")) {
            if (!theme.is_directory())
                continue;
            for (const char* name : {"texture1.bmp", "ov01.bmp", "ov02.bmp", "ov03.bmp"})
                fs::remove(theme.path() / name);
        }
        // Every track cut off halfway, and a play list whose entries name a pipe nobody writes to.
        for (const auto& file : fs::recursive_directory_iterator(dir_)) {
            if (file.path().extension() == ".ogg")
                fs::resize_file(file.path(), fs::file_size(file.path()) / 2);
        }
        ASSERT_EQ(::mkfifo((dir_ / "Music" / "pipe.ogg").c_str(), 0600), 0);
        std::ofstream(dir_ / "Music" / "music.txt") << "2\nMusic/pipe.ogg 100\nMusic/pipe.ogg 7e8\n";
    }

    // Clicks Skirmish, then Start, once the title shows.
    void startBattle(const std::string& window) {
        for (int i = 0; i < 30; ++i) {
            std::this_thread::sleep_for(1s);
            if (shoot(window, "game-damaged-title.png").count(200, 50, 600, 150, yellowText) > 200)
                break;
        }
        std::this_thread::sleep_for(1s);
        moveBy(-133, -297);
        click();
        std::this_thread::sleep_for(500ms);
        moveBy(100, 80);
        click();
    }

    void expectCleanStop(testsupport::ChildProcess& game, int signal) {
        ASSERT_TRUE(game.running()) << game.errorOutput();
        game.signal(signal);
        EXPECT_EQ(game.waitForExit(), 0) << game.errorOutput();
        const std::string errors = readText(errorLog_);
        EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
    }

    fs::path errorLog_;
};

TEST_F(GameOnDamagedData, HugeFirstMapNoSoundDeviceAndSigtermInBattle) {
    // Four gigabytes of zeros first in the skirmish list (a sparse file: no disk is used).
    { std::ofstream((dir_ / "Maps" / "0000.bfd").string()); }
    fs::resize_file(dir_ / "Maps" / "0000.bfd", std::uintmax_t{4} << 30);
    // No sound device: the driver list names none that exists.
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    const std::string previous = drivers ? drivers : "";
    ::setenv("ALSOFT_DRIVERS", "velmora-no-such-driver", 1);
    testsupport::ChildProcess game(gBinary, dir_, errorLog_);
    if (drivers)
        ::setenv("ALSOFT_DRIVERS", previous.c_str(), 1);
    else
        ::unsetenv("ALSOFT_DRIVERS");
    const std::string window = waitForWindow(game);
    ASSERT_FALSE(window.empty()) << "no game window: " << game.errorOutput();
    startBattle(window);
    std::this_thread::sleep_for(3s);
    expectCleanStop(game, SIGTERM);
    // The refused map is left as it was.
    EXPECT_EQ(fs::file_size(dir_ / "Maps" / "0000.bfd"), std::uintmax_t{4} << 30);
}

TEST_F(GameOnDamagedData, MapGoneBetweenListingAndStartAndSigintInBattle) {
    testsupport::ChildProcess game(gBinary, dir_, errorLog_);
    const std::string window = waitForWindow(game);
    ASSERT_FALSE(window.empty()) << "no game window: " << game.errorOutput();
    // The title has listed the maps by now; the first one, the one Start takes, goes away.
    std::this_thread::sleep_for(3s);
    std::vector<fs::path> maps;
    for (const auto& m : fs::directory_iterator(dir_ / "Maps"))
        maps.push_back(m.path());
    ASSERT_FALSE(maps.empty());
    std::sort(maps.begin(), maps.end(), [](const fs::path& a, const fs::path& b) {
        std::string x = a.filename().string(), y = b.filename().string();
        std::transform(x.begin(), x.end(), x.begin(), ::tolower);
        std::transform(y.begin(), y.end(), y.begin(), ::tolower);
        return x < y;
    });
    fs::remove(maps[0]);
    startBattle(window);
    std::this_thread::sleep_for(3s);
    expectCleanStop(game, SIGINT);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc >= 4) {
        // The game runs in its own working directory: every path must be absolute.
        gBinary = std::filesystem::absolute(argv[1]).string();
        gData = std::filesystem::absolute(argv[2]).string();
        gArtefactDir = std::filesystem::absolute(argv[3]).string();
    }
    testsupport::PrivateDisplay display;
    return RUN_ALL_TESTS();
}
