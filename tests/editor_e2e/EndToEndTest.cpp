// Starts the real editor in a copy of the data tree under a private X server, places three
// vertices, links them into a triangle, places a flag, saves the map under a typed name with
// xdotool, and checks the file and a screenshot of the window.
// Arguments: the editor binary, the data tree, a directory for the screenshot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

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
    run("xdotool keydown " + key);
    std::this_thread::sleep_for(200ms);
    run("xdotool keyup " + key);
    std::this_thread::sleep_for(150ms);
}

class EditorEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display";
        ASSERT_FALSE(gBinary.empty()) << "usage: editor_e2e <editor> <data dir> <artefact dir>";
        dir_ = fs::temp_directory_path() / ("velmora_editor_e2e_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::copy(gData, dir_, fs::copy_options::recursive);
        // 800 × 600, windowed, point filtering.
        std::ofstream(dir_ / "config.cfg") << "800 600 0 0 1 1 ";
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

TEST_F(EditorEndToEnd, BuildsATriangleWithAFlagAndSavesIt) {
    testsupport::ChildProcess editor(gBinary, dir_, fs::path(gArtefactDir) / "editor.stderr.txt");
    const std::string window = testsupport::waitForWindow("--name '^Velmora Editor$'");
    ASSERT_FALSE(window.empty()) << "no editor window";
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
