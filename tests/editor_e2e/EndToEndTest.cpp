// Starts the real editor in a copy of the data tree under a private X server, places three
// vertices, links them into a triangle, places a flag, saves the map under a typed name with
// xdotool, and checks the file and a screenshot of the window; opens a shipped battlefield of
// Maps/ from the Open list and saves it back there.
// Arguments: the editor binary, the data tree, a directory for the screenshot.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <string>
#include <thread>

#include "support/EndToEnd.h"
#include "support/XSession.h"
#include "world/BattlefieldFile.h"
#include "world/MapObjects.h"
#include "world/Overlays.h"
#include "world/Terrain.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::run;
using testsupport::Shot;

std::string gBinary;
std::string gData;
std::string gArtefactDir;

// The editor reads the mouse relatively at twice its movement; the cursor starts at (500, 500).
class Pointer {
  public:
    void moveTo(int x, int y) {
        run("xdotool mousemove_relative -- " + std::to_string((x - x_) / 2) + " " +
            std::to_string((y - y_) / 2));
        x_ = x;
        y_ = y;
        std::this_thread::sleep_for(300ms);
    }
    // A frame reads the button once, so hold it long enough for a few frames to see it.
    void clickAt(int x, int y) {
        moveTo(x, y);
        run("xdotool mousedown 1");
        std::this_thread::sleep_for(300ms);
        run("xdotool mouseup 1");
        std::this_thread::sleep_for(300ms);
    }

  private:
    int x_ = 500;
    int y_ = 500;
};

void holdKey(const std::string& key) {
    testsupport::holdKey(key, 200ms, 150ms);
}

class EditorEndToEnd : public testsupport::ProgramEndToEnd {
  protected:
    EditorEndToEnd()
        : ProgramEndToEnd(gBinary, gData, "editor_e2e <editor> <data dir> <artefact dir>",
                          "velmora_editor_e2e") {}
};

TEST_F(EditorEndToEnd, BuildsATriangleWithAFlagAndSavesIt) {
    testsupport::ChildProcess editor(gBinary, dir_, fs::path(gArtefactDir) / "editor.stderr.txt");
    const std::string window = editor.waitForWindow("--name '^Velmora Editor$'");
    ASSERT_FALSE(window.empty()) << "no editor window: " << editor.errorOutput();
    EXPECT_NE(testsupport::capture("xprop -id " + window + " _NET_WM_ICON").find("Icon (64 x 64)"),
              std::string::npos)
        << "no window icon";
    std::this_thread::sleep_for(3s);  // the images load after the window opens

    // World (0, 0) is at screen (32, 568); the panel spans x 630..780, y 50..300.
    Pointer pointer;
    pointer.clickAt(200, 400);  // world (168, -168)
    pointer.clickAt(400, 400);  // world (368, -168)
    pointer.clickAt(300, 500);  // world (268, -68)
    pointer.clickAt(738, 82);   // "Polygons"
    pointer.clickAt(700, 144);  // "Link Vertecies"
    pointer.clickAt(200, 400);
    pointer.clickAt(400, 400);
    pointer.clickAt(300, 500);
    pointer.clickAt(672, 100);  // "Objects"
    pointer.clickAt(500, 300);  // a flag, dropped to the ground line
    pointer.clickAt(738, 116);  // "File"
    pointer.clickAt(700, 162);  // "Save Map"
    run("xdotool keydown shift");
    holdKey("r");
    run("xdotool keyup shift");
    for (const char* key : {"i", "d", "g", "e"})
        holdKey(key);
    holdKey("Return");
    ASSERT_TRUE(editor.running());

    const Shot shot = testsupport::shootWindow(
        window, (fs::path(gArtefactDir) / "editor-triangle.png").string(), dir_, 800, 600);
    ASSERT_TRUE(shot.complete);
    // The textured triangle between its corners (screen (200, 400), (400, 400), (300, 500)).
    const auto notWhite = [](const unsigned char* p) { return !(p[0] > 245 && p[1] > 245 && p[2] > 245); };
    EXPECT_GT(shot.count(280, 410, 320, 450, notWhite), 40 * 40 * 9 / 10);
    // The panel's stone in the top-right corner.
    EXPECT_GT(shot.count(635, 250, 775, 295, notWhite), 140 * 45 * 9 / 10);
    // The message log's red lines in the top-left corner ("Map saved" among them).
    const auto red = [](const unsigned char* p) { return p[0] > 180 && p[1] < 90 && p[2] < 90; };
    EXPECT_GT(shot.count(20, 15, 400, 80, red), 40);

    // The saved file holds the triangle and the flag.
    const fs::path saved = dir_ / "Ridge.bfd";
    ASSERT_TRUE(fs::exists(saved));
    world::Terrain terrain;
    world::OverlayList back, front;
    world::MapObjects objects;
    world::BattlefieldSettings settings;
    ASSERT_EQ(world::loadBattlefield(saved.string(), terrain, back, front, objects, settings),
              world::kLoadOk);
    ASSERT_EQ(terrain.vertexCount(), 3);
    ASSERT_EQ(terrain.polygonCount(), 1);
    EXPECT_FLOAT_EQ(terrain.firstVertex()->x, 168.0f);
    EXPECT_FLOAT_EQ(terrain.firstVertex()->y, -168.0f);
    ASSERT_EQ(objects.flagCount(), 1);
    EXPECT_FLOAT_EQ(objects.firstFlag()->x, 468.0f);
    EXPECT_FLOAT_EQ(objects.firstFlag()->y, 0.0f);

    // "Exit" ends the program cleanly.
    pointer.clickAt(700, 212);
    EXPECT_EQ(editor.waitForExit(), std::optional<int>(0));
}

// Holds a key combination long enough for a few frames, e.g. {"ctrl", "z"}.
void chord(std::initializer_list<const char*> keys) {
    std::string down = "xdotool", up = "xdotool";
    for (const char* k : keys)
        down += std::string(" keydown ") + k;
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
        up += std::string(" keyup ") + *it;
    run(down);
    std::this_thread::sleep_for(200ms);
    run(up);
    std::this_thread::sleep_for(300ms);
}

TEST_F(EditorEndToEnd, UndoBringsBackADeletedTriangleAndF5PlaysTheMapInTheGame) {
    // The play-test starts the game that sits beside the editor.
    ASSERT_TRUE(fs::exists(fs::path(gBinary).parent_path() / "game"));
    testsupport::ChildProcess editor(gBinary, dir_, fs::path(gArtefactDir) / "editor-extras.stderr.txt");
    const std::string window = editor.waitForWindow("--name '^Velmora Editor$'");
    ASSERT_FALSE(window.empty()) << "no editor window: " << editor.errorOutput();
    std::this_thread::sleep_for(3s);

    // Ground for a battle: two triangles from x 0 to 576 at y -128, built on the 32-px grid.
    Pointer pointer;
    chord({"ctrl", "g"});
    chord({"ctrl", "g"});
    chord({"ctrl", "g"});
    pointer.clickAt(32, 440);   // world (0, -128)
    pointer.clickAt(608, 440);  // world (576, -128)
    pointer.clickAt(608, 568);  // world (576, 0)
    pointer.clickAt(32, 568);   // world (0, 0)
    pointer.clickAt(738, 82);   // "Polygons"
    pointer.clickAt(700, 144);  // "Link Vertecies"
    pointer.clickAt(32, 440);
    pointer.clickAt(608, 440);
    pointer.clickAt(608, 568);
    pointer.clickAt(700, 144);
    pointer.clickAt(32, 440);
    pointer.clickAt(608, 568);
    pointer.clickAt(32, 568);
    // Select the second triangle and delete it; Ctrl+Z brings it back.
    pointer.clickAt(700, 162);  // "Select Polygons"
    pointer.clickAt(150, 540);
    holdKey("Delete");
    chord({"ctrl", "z"});
    // Flags for both sides on the ground.
    pointer.clickAt(672, 100);  // "Objects"
    pointer.clickAt(96, 300);
    pointer.clickAt(544, 300);
    // Ctrl+S with no name yet opens the Save Map prompt.
    chord({"ctrl", "s"});
    for (const char* key : {"h", "i", "l", "l"})
        holdKey(key);
    holdKey("Return");

    world::Terrain terrain;
    world::OverlayList back, front;
    world::MapObjects objects;
    world::BattlefieldSettings settings;
    ASSERT_EQ(world::loadBattlefield((dir_ / "hill.bfd").string(), terrain, back, front, objects, settings),
              world::kLoadOk);
    EXPECT_EQ(terrain.polygonCount(), 2);
    EXPECT_EQ(objects.flagCount(), 2);

    // F5: the game opens straight into a battle on the map.
    holdKey("F5");
    const std::string game = testsupport::waitForWindow("--name '^Velmora$'");
    ASSERT_FALSE(game.empty()) << "no game window";
    // The battle's sky above and the map's ground (the default theme's brown dirt) at the bottom,
    // once the view has come down with the player's parachutist: poll, however slow the machine.
    const auto brown = [](const unsigned char* p) { return p[0] > p[2] + 30; };
    const auto sky = [](const unsigned char* p) { return p[2] > p[0] + 10; };
    Shot battle;
    for (int i = 0; i < 60; ++i) {
        std::this_thread::sleep_for(1s);
        battle = testsupport::shootWindow(game, (fs::path(gArtefactDir) / "editor-playtest.png").string(),
                                          dir_, 800, 600);
        // Both: the editor's view, which the game's window covers once it shows, has ground but
        // no sky.
        if (battle.count(0, 520, 800, 600, brown) > 800 * 80 / 3 &&
            battle.count(0, 0, 800, 200, sky) > 800 * 200 / 2)
            break;
    }
    ASSERT_TRUE(battle.complete);
    EXPECT_GT(battle.count(0, 520, 800, 600, brown), 800 * 80 / 3);
    EXPECT_GT(battle.count(0, 0, 800, 200, sky), 800 * 200 / 2);

    // The map the game was given, in a private folder of its own.
    const std::string command = testsupport::capture("pgrep -af -- '--battlefiel[d]'");
    const std::size_t at = command.find("--battlefield ");
    ASSERT_NE(at, std::string::npos) << command;
    const fs::path copy = command.substr(at + 14, command.find(' ', at + 14) - at - 14);
    EXPECT_EQ(copy.filename(), "playtest.bfd");
    EXPECT_EQ(fs::status(copy.parent_path()).permissions(), fs::perms::owner_all);

    // Closing the game brings the editor back, still running, and its log says so: the line
    // shows for about a second, so look at once and often.
    ASSERT_TRUE(run("pkill -TERM -f -- '--battlefiel[d]'"));
    // Not before the game's window (which lies over the editor's) has gone.
    for (int i = 0; i < 300 && !testsupport::capture("xdotool search --name '^Velmora$' 2>/dev/null").empty();
         ++i)
        std::this_thread::sleep_for(20ms);
    const auto red = [](const unsigned char* p) { return p[0] > 180 && p[1] < 90 && p[2] < 90; };
    int ended = 0;
    for (int i = 0; i < 60 && ended <= 20; ++i) {
        const Shot after = testsupport::shootWindow(
            window, (fs::path(gArtefactDir) / "editor-after-playtest.png").string(), dir_, 800, 600);
        ended = after.count(20, 15, 400, 80, red);
    }
    EXPECT_GT(ended, 20);
    ASSERT_TRUE(editor.running());
    // The temporary copy is gone; the saved map is untouched.
    EXPECT_FALSE(fs::exists(copy.parent_path()));
    EXPECT_EQ(world::loadBattlefield((dir_ / "hill.bfd").string(), terrain, back, front, objects, settings),
              world::kLoadOk);
    EXPECT_EQ(terrain.polygonCount(), 2);
}

TEST_F(EditorEndToEnd, CtrlOOpensAShippedBattlefieldAndCtrlSSavesItBack) {
    const fs::path tundra = dir_ / "Maps" / "Tundra.bfd";
    world::Terrain terrain;
    world::OverlayList back, front;
    world::MapObjects objects;
    world::BattlefieldSettings settings;
    ASSERT_EQ(world::loadBattlefield(tundra.string(), terrain, back, front, objects, settings),
              world::kLoadOk);
    const int before = terrain.vertexCount();
    // The click below lands at world (168, -468): it must make a vertex, not pick one.
    ASSERT_EQ(terrain.findVertexNear(168, -468, 12.0f), nullptr);

    testsupport::ChildProcess editor(gBinary, dir_, fs::path(gArtefactDir) / "editor-open.stderr.txt");
    const std::string window = editor.waitForWindow("--name '^Velmora Editor$'");
    ASSERT_FALSE(window.empty()) << "no editor window: " << editor.errorOutput();
    std::this_thread::sleep_for(3s);

    chord({"ctrl", "o"});
    for (const char* key : {"t", "u", "n", "d"})
        holdKey(key);
    // The list, narrowed to the one battlefield, in its shaded box in the middle of the view.
    const Shot list = testsupport::shootWindow(window, (fs::path(gArtefactDir) / "editor-open.png").string(),
                                               dir_, 800, 600);
    ASSERT_TRUE(list.complete);
    const auto dark = [](const unsigned char* p) { return p[0] < 80 && p[1] < 80 && p[2] < 80; };
    EXPECT_GT(list.count(300, 270, 500, 330, dark), 200 * 60 / 2);
    holdKey("Return");
    std::this_thread::sleep_for(1s);  // the theme of the map loads

    Pointer pointer;
    pointer.clickAt(200, 100);
    chord({"ctrl", "s"});
    ASSERT_TRUE(editor.running());

    // The file in Maps/ has the vertex, and the game's reader reads it.
    ASSERT_EQ(world::loadBattlefield(tundra.string(), terrain, back, front, objects, settings),
              world::kLoadOk);
    EXPECT_EQ(terrain.vertexCount(), before + 1);
    EXPECT_NE(terrain.findVertexNear(168, -468, 1.0f), nullptr);
    EXPECT_FALSE(fs::exists(dir_ / "Tundra.bfd"));
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc >= 4) {
        // The editor runs in its own working directory: every path must be absolute.
        gBinary = std::filesystem::absolute(argv[1]).string();
        gData = std::filesystem::absolute(argv[2]).string();
        gArtefactDir = std::filesystem::absolute(argv[3]).string();
    }
    testsupport::PrivateDisplay display;
    return RUN_ALL_TESTS();
}
