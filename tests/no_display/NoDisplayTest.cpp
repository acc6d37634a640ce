// Starts each program with no display to talk to: it must exit non-zero within seconds with one
// line naming the cause, and never fall back to a driver that shows nothing unless asked to.
// Arguments: the game, editor and configtool binaries.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/XSession.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string gPrograms[3];

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class NoDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(gPrograms[2].empty()) << "usage: no_display_tests <game> <editor> <configtool>";
        std::string pattern = (fs::temp_directory_path() / "velmora-nodisplay-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // The programs inherit this process's environment: no X11 or Wayland display, no driver
        // asked for, and a runtime folder as a desktop session has one (without it the Wayland
        // library prints a line of its own).
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("SDL_VIDEODRIVER");
        fs::create_directory(dir_ / "runtime");
        fs::permissions(dir_ / "runtime", fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", (dir_ / "runtime").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

TEST_F(NoDisplay, EachProgramExitsAtOnceWithOneLine) {
    const char* names[] = {"game", "editor", "configtool"};
    for (int i = 0; i < 3; ++i) {
        const fs::path log = dir_ / (std::string(names[i]) + ".stderr");
        const auto started = std::chrono::steady_clock::now();
        testsupport::ChildProcess program(gPrograms[i], dir_, log);
        const auto code = program.waitForExit();
        const auto seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_EQ(code, 1) << names[i];
        EXPECT_LT(seconds, 10.0) << names[i];
        const std::string text = readAll(log);
        EXPECT_EQ(text.rfind(std::string(names[i]) + ": cannot open the display: ", 0), 0u) << text;
        EXPECT_EQ(text.find('\n'), text.size() - 1) << "not one line: " << text;
    }
}

TEST_F(NoDisplay, AStandInDriverAskedForByNameIsUsed) {
    // Whoever names the offscreen driver wants the game to run without showing anything.
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    testsupport::ChildProcess game(gPrograms[0], dir_, dir_ / "offscreen.stderr");
    std::this_thread::sleep_for(3s);
    EXPECT_TRUE(game.running()) << readAll(dir_ / "offscreen.stderr");
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 0; i < 3 && i + 1 < argc; ++i)
        gPrograms[i] = fs::absolute(argv[i + 1]).string();
    return RUN_ALL_TESTS();
}
