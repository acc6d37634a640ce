// Installs the build into a scratch prefix, starts the installed game from an unrelated folder
// with a scratch home, sets it up with the installed settings dialog, then replaces the install
// with a newer one elsewhere and starts again.
// Arguments: cmake, the build folder, a folder for the screenshots.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "configtool/Layout.h"
#include "configtool/SettingsDialog.h"
#include "support/XSession.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::capture;
using testsupport::run;

std::string gCmake;
std::string gBuild;
std::string gArtefactDir;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool yellowText(const unsigned char* p) {
    return p[0] > 220 && p[1] > 220 && p[2] < 60;
}

// WIDTH and HEIGHT of a window as xdotool reports them.
std::pair<int, int> windowSize(const std::string& window) {
    std::istringstream geometry(capture("xdotool getwindowgeometry --shell " + window));
    int w = -1, h = -1;
    for (std::string line; std::getline(geometry, line);) {
        if (line.rfind("WIDTH=", 0) == 0)
            w = std::stoi(line.substr(6));
        else if (line.rfind("HEIGHT=", 0) == 0)
            h = std::stoi(line.substr(7));
    }
    return {w, h};
}

class InstalledGame : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display";
        ASSERT_FALSE(gArtefactDir.empty()) << "usage: install_e2e <cmake> <build dir> <artefact dir>";
        std::string pattern = (fs::temp_directory_path() / "velmora-install-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "home");
        fs::create_directories(root_ / "elsewhere");
        // The programs inherit these.
        ::setenv("HOME", (root_ / "home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root_ / "home" / "data").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Installs the build under <root>/<stage>/usr; the data folder.
    fs::path install(const std::string& stage) {
        const fs::path log = root_ / (stage + ".log");
        EXPECT_TRUE(run("DESTDIR='" + (root_ / stage).string() + "' '" + gCmake + "' --install '" + gBuild +
                        "' --prefix /usr > '" + log.string() + "' 2>&1"))
            << readAll(log);
        return root_ / stage / "usr" / "share" / "velmora";
    }

    fs::path program(const std::string& stage, const std::string& name) const {
        return root_ / stage / "usr" / VELMORA_INSTALL_BINDIR / name;
    }
    fs::path userFolder() const { return root_ / "home" / "data" / "velmora"; }

    // Waits for the title over the scenery battlefield in a window of w x h and saves it.
    testsupport::Shot waitForTitle(const std::string& window, const std::string& name, int w, int h) {
        testsupport::Shot shot;
        for (int i = 0; i < 60; ++i) {
            std::this_thread::sleep_for(1s);
            shot = testsupport::shootWindow(window, (fs::path(gArtefactDir) / name).string(), root_, w, h);
            if (shot.count(0, 0, w, h / 2, yellowText) > 300)
                break;
        }
        return shot;
    }

    fs::path root_;
};

TEST_F(InstalledGame, RunsFromItsOwnFolderAndSurvivesAnUpdate) {
    const fs::path data = install("first");
    ASSERT_TRUE(fs::is_directory(data / "Graphics"));
    const fs::path elsewhere = root_ / "elsewhere";
    {
        testsupport::ChildProcess game(program("first", "velmora"), elsewhere, root_ / "first-game.stderr");
        const std::string window = game.waitForWindow("--name '^Velmora$'");
        ASSERT_FALSE(window.empty()) << "no game window: " << game.errorOutput();
        // No config.cfg yet: full screen, the title scaled up to the 1280 x 1024 display.
        const testsupport::Shot title = waitForTitle(window, "install-title.png", 1280, 1024);
        EXPECT_GT(title.count(0, 0, 1280, 512, yellowText), 300) << "no title screen";
        EXPECT_NE(capture("xprop -id " + window + " _NET_WM_ICON").find("Icon (64 x 64)"), std::string::npos)
            << "no window icon";
        EXPECT_TRUE(game.running());
    }

    // The per-user folder: links to every shipped entry, a real Maps/ of links, no copies.
    ASSERT_TRUE(fs::is_directory(userFolder()));
    EXPECT_FALSE(fs::exists(elsewhere / "config.cfg"));
    EXPECT_EQ(fs::read_symlink(userFolder() / "Graphics"), data / "Graphics");
    ASSERT_TRUE(fs::is_directory(fs::symlink_status(userFolder() / "Maps")));
    int links = 0;
    for (const auto& entry : fs::recursive_directory_iterator(userFolder())) {
        EXPECT_TRUE(entry.is_symlink() || entry.path() == userFolder() / "Maps") << entry.path();
        links += entry.is_symlink();
    }
    int shipped = 0;
    for (const auto& entry : fs::directory_iterator(data / "Maps"))
        shipped += entry.is_regular_file();
    EXPECT_GT(shipped, 3);
    EXPECT_GT(links, shipped);

    // The installed settings dialog, also started elsewhere: windowed at 640 x 480.
    {
        testsupport::ChildProcess tool(program("first", "velmora-config"), elsewhere,
                                       root_ / "config.stderr");
        const std::string window = tool.waitForWindow("--onlyvisible --name '^Velmora Config$'");
        ASSERT_FALSE(window.empty()) << "no settings dialog: " << tool.errorOutput();
        ASSERT_TRUE(run("xdotool windowfocus --sync " + window));
        for (int id : {configtool::kRes640x480, configtool::kFullscreen, configtool::kOk}) {
            const configtool::PixelRect r = configtool::toPixels(
                *std::find_if(std::begin(configtool::kControls), std::end(configtool::kControls),
                              [id](const auto& c) { return c.id == id; }));
            const int x = id == configtool::kOk ? r.x + r.w / 2 : r.x + 7;
            ASSERT_TRUE(run("xdotool mousemove --sync --window " + window + " " + std::to_string(x) + " " +
                            std::to_string(r.y + r.h / 2) + " click 1"));
        }
        EXPECT_EQ(tool.waitForExit(), 0) << tool.errorOutput();
    }
    const std::string settings = readAll(userFolder() / "config.cfg");
    ASSERT_EQ(settings.rfind("640 480 0 ", 0), 0u) << settings;

    // The user's own map, and a newer install somewhere else that drops one map and adds one.
    fs::copy_file(data / "Maps" / "Tundra.bfd", userFolder() / "Maps" / "Mine.bfd");
    fs::remove_all(root_ / "first");
    const fs::path newer = install("second");
    fs::remove(newer / "Maps" / "Monsoon.bfd");
    fs::copy_file(newer / "Maps" / "Tundra.bfd", newer / "Maps" / "Newcomer.bfd");
    {
        testsupport::ChildProcess game(program("second", "velmora"), elsewhere, root_ / "second-game.stderr");
        const std::string window = game.waitForWindow("--name '^Velmora$'");
        ASSERT_FALSE(window.empty()) << "no game window: " << game.errorOutput();
        // The settings written by the dialog are read: a 640 x 480 window.
        EXPECT_EQ(windowSize(window), std::make_pair(640, 480));
        const testsupport::Shot title = waitForTitle(window, "install-windowed.png", 640, 480);
        EXPECT_GT(title.count(0, 0, 640, 240, yellowText), 300) << "no title screen";
    }
    EXPECT_EQ(fs::read_symlink(userFolder() / "Graphics"), newer / "Graphics");
    EXPECT_EQ(fs::read_symlink(userFolder() / "Maps" / "Newcomer.bfd"), newer / "Maps" / "Newcomer.bfd");
    EXPECT_FALSE(fs::exists(fs::symlink_status(userFolder() / "Maps" / "Monsoon.bfd")));
    EXPECT_FALSE(fs::is_symlink(userFolder() / "Maps" / "Mine.bfd"));
    EXPECT_EQ(readAll(userFolder() / "Maps" / "Mine.bfd"), readAll(newer / "Maps" / "Tundra.bfd"));
    EXPECT_EQ(readAll(userFolder() / "config.cfg"), settings);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc >= 4) {
        gCmake = argv[1];
        gBuild = fs::absolute(argv[2]).string();
        gArtefactDir = fs::absolute(argv[3]).string();
    }
    testsupport::PrivateDisplay display;
    return RUN_ALL_TESTS();
}
