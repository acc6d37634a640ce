// Starts each program with no display to talk to: it must exit non-zero within seconds with one
// line naming the cause, and never fall back to a driver that shows nothing unless asked to.
// Arguments: the game, editor and configtool binaries, and a battlefield the game reads.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/XSession.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string gPrograms[3];
std::string gBattlefield;  // one the game reads

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class NoDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(gPrograms[2].empty())
            << "usage: no_display_tests <game> <editor> <configtool> <battlefield>";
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
        // The per-user folder a program started outside its data makes, kept in the scratch.
        ::setenv("XDG_DATA_HOME", (dir_ / "data-home").c_str(), 1);
    }

    // Runs the program to its end: its exit status and its standard error.
    std::pair<std::optional<int>, std::string> run(const std::string& program,
                                                   const std::vector<std::string>& arguments) {
        const fs::path log = dir_ / "run.stderr";
        testsupport::ChildProcess child(program, arguments, dir_, log);
        const auto code = child.waitForExit();
        return {code, readAll(log)};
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

// Where there is no display, a program that opened a window first would say so: the lines below
// show that the command line and the battlefield are looked at before any window.
TEST_F(NoDisplay, ABadCommandLineIsRefusedWithExitStatus2) {
    const char* names[] = {"game", "editor", "configtool"};
    struct Line {
        int program;  // -1: each of them
        std::vector<std::string> arguments;
        std::string message;
    };
    const Line lines[] = {
        {-1, {"--bogus"}, "unknown option '--bogus'"},
        {-1, {"map.bfd"}, "unexpected argument 'map.bfd'"},
        {-1, {"--version=2"}, "--version takes no value"},
        {0, {"--battelfield", "x.bfd"}, "unknown option '--battelfield'"},
        {0, {"--battlefield"}, "missing value after --battlefield"},
        {0, {"--replay"}, "missing value after --replay"},
        {0, {"--battlefield", "x.bfd", "--side", "red"}, "bad value 'red' for --side (one of allied, axis)"},
    };
    for (const Line& line : lines) {
        for (int i = 0; i < 3; ++i) {
            if (line.program >= 0 && line.program != i)
                continue;
            const auto [code, text] = run(gPrograms[i], line.arguments);
            const std::string name = names[i];
            EXPECT_EQ(code, 2) << name << " " << line.message;
            EXPECT_EQ(text, name + ": " + line.message + "\nTry '" + name + " --help'.\n");
        }
    }
    for (int i = 0; i < 3; ++i) {
        const auto [code, text] = run(gPrograms[i], {"--help"});
        EXPECT_EQ(code, 0) << names[i];
        EXPECT_EQ(text, "") << names[i];
    }
}

TEST_F(NoDisplay, ABattlefieldTheGameCannotReadIsSaidBeforeAnyWindow) {
    { std::ofstream(dir_ / "broken.bfd") << "3 1 2 x"; }
    fs::create_directory(dir_ / "folder.bfd");
    const std::pair<std::string, std::string> files[] = {
        {(dir_ / "nonexistent.bfd").string(), "no such file"},
        {(dir_ / "broken.bfd").string(), "not a battlefield file, or a damaged one"},
        // Named as given, though the game has moved to its own folder by then.
        {"broken.bfd", "not a battlefield file, or a damaged one"},
        {"folder.bfd", "a folder, not a file"},
    };
    for (const auto& [file, reason] : files) {
        const auto [code, text] = run(gPrograms[0], {"--battlefield", file, "--side", "axis"});
        EXPECT_EQ(code, 1) << file;
        EXPECT_EQ(text, "game: cannot read battlefield " + file + ": " + reason + "\n");
    }
    // A good battlefield gets as far as the window, which is not there.
    ASSERT_FALSE(gBattlefield.empty());
    const auto [code, text] = run(gPrograms[0], {"--battlefield", gBattlefield});
    EXPECT_EQ(code, 1);
    EXPECT_EQ(text.rfind("game: cannot open the display: ", 0), 0u) << text;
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
    if (argc > 4)
        gBattlefield = fs::absolute(argv[4]).string();
    return RUN_ALL_TESTS();
}
