// Starts the real configtool under the X display, drives it with xdotool and checks the file it
// leaves behind. Arguments: the configtool binary and a directory for the screenshot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "configtool/Layout.h"
#include "support/XSession.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string gBinary;
std::string gArtefactDir;

using testsupport::capture;
using testsupport::run;

// The configtool as a child process, with its dialog found once it is mapped.
class Tool : public testsupport::ChildProcess {
  public:
    Tool(const fs::path& workingDir, const fs::path& errorLog)
        : ChildProcess(gBinary, workingDir, errorLog) {}

    // The dialog's window id once it is mapped, or empty.
    std::string waitForWindow() {
        return ChildProcess::waitForWindow("--onlyvisible --name '^Velmora Config$'");
    }
};

const configtool::ControlTemplate& control(int id) {
    for (const auto& c : configtool::kControls) {
        if (c.id == id) {
            return c;
        }
    }
    throw std::logic_error("no such control");
}

// Where a click lands: the middle of a push button, the indicator of a radio or check box.
std::pair<int, int> clickPoint(int id) {
    const auto& c = control(id);
    const configtool::PixelRect r = configtool::toPixels(c);
    const bool push =
        c.kind == configtool::ControlKind::Button || c.kind == configtool::ControlKind::DefaultButton;
    return {push ? r.x + r.w / 2 : r.x + 7, r.y + r.h / 2};
}

bool click(const std::string& window, int id) {
    const auto [x, y] = clickPoint(id);
    return run("xdotool mousemove --sync --window " + window + " " + std::to_string(x) + " " +
               std::to_string(y) + " click 1");
}

class ConfigToolEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "needs an X display";
        }
        ASSERT_FALSE(gBinary.empty()) << "usage: configtool_e2e <configtool> <artefact dir>";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("velmora_configtool_e2e_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        errorLog_ = fs::path(gArtefactDir) / (std::string(info->name()) + ".stderr.txt");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::optional<std::string> configFile() const {
        const fs::path p = dir_ / "config.cfg";
        if (!fs::is_regular_file(p)) {
            return std::nullopt;
        }
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string errors() const {
        std::ifstream in(errorLog_, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
    fs::path errorLog_;
};

// Brightness (0..255) of one screen pixel in a screenshot file.
int brightnessAt(const std::string& png, int x, int y) {
    const std::string v = capture("convert '" + png + "' -format '%[fx:int(255*intensity)]' -crop 1x1+" +
                                  std::to_string(x) + "+" + std::to_string(y) + " info:");
    return v.empty() ? -1 : std::stoi(v);
}

TEST_F(ConfigToolEndToEnd, CursorKeysThenOkWritesTheFile) {
    Tool tool(dir_, errorLog_);
    const std::string window = tool.waitForWindow();
    ASSERT_FALSE(window.empty()) << "the dialog never appeared: " << tool.errorOutput();
    ASSERT_TRUE(run("xdotool windowfocus --sync " + window));
    // Both icon pictures are on the window for the desktop to show.
    const std::string icon = capture("xprop -id " + window + " _NET_WM_ICON");
    EXPECT_NE(icon.find("Icon (32 x 32)"), std::string::npos) << icon.substr(0, 200);
    EXPECT_NE(icon.find("Icon (16 x 16)"), std::string::npos) << icon.substr(0, 200);
    ASSERT_TRUE(click(window, configtool::kCursorKeys));

    // The view must show the new check: the dot of "Cursor Keys" dark, that of "WSAD Keys" gone.
    // The dot sits 6 pixels into the radio's 12-pixel disc, which is centred on the control.
    const auto [wx, wy] = testsupport::windowOrigin(window);
    auto dot = [&](int id) {
        const auto r = configtool::toPixels(control(id));
        return std::pair{wx + r.x + 1 + 6, wy + r.y + (r.h - 12) / 2 + 6};
    };
    const std::string shot = (fs::path(gArtefactDir) / "configtool-dialog.png").string();
    const auto& [cursorX, cursorY] = dot(configtool::kCursorKeys);
    const auto& [wsadX, wsadY] = dot(configtool::kWsadKeys);
    int cursorDot = -1;
    for (int i = 0; i < 20; ++i) {  // the redraw may trail the click a little
        ASSERT_TRUE(testsupport::screenshot(shot));
        cursorDot = brightnessAt(shot, cursorX, cursorY);
        if (cursorDot >= 0 && cursorDot < 64) {
            break;
        }
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_LT(cursorDot, 64) << "Cursor Keys does not show as checked";
    EXPECT_GT(brightnessAt(shot, wsadX, wsadY), 192) << "WSAD Keys still shows as checked";
    // Keep the dialog alone as the artefact.
    testsupport::crop(shot, shot, configtool::unitsToPixelsX(configtool::kDialogWidthUnits),
                      configtool::unitsToPixelsY(configtool::kDialogHeightUnits), wx, wy);

    ASSERT_TRUE(click(window, configtool::kOk));
    EXPECT_EQ(tool.waitForExit(), 0) << tool.errorOutput();
    EXPECT_EQ(configFile(), "800 600 1 1 0 1 ");
}

TEST_F(ConfigToolEndToEnd, EscapeLeavesTheFileUnchanged) {
    const std::string before = "1024 768 0 1 0 1 ";
    std::ofstream(dir_ / "config.cfg", std::ios::binary) << before;
    Tool tool(dir_, errorLog_);
    const std::string window = tool.waitForWindow();
    ASSERT_FALSE(window.empty()) << "the dialog never appeared: " << tool.errorOutput();
    ASSERT_TRUE(run("xdotool windowfocus --sync " + window));
    ASSERT_TRUE(click(window, configtool::kRes640x480));
    ASSERT_TRUE(click(window, configtool::kMusic));
    ASSERT_TRUE(run("xdotool key Escape"));
    EXPECT_EQ(tool.waitForExit(), 0) << tool.errorOutput();
    EXPECT_EQ(configFile(), before);
}

TEST_F(ConfigToolEndToEnd, EnterConfirmsAndAFailedWriteExitsWithAnError) {
    // A directory where the file should be: it reads as defaults and cannot be written.
    fs::create_directory(dir_ / "config.cfg");
    Tool tool(dir_, errorLog_);
    const std::string window = tool.waitForWindow();
    ASSERT_FALSE(window.empty()) << "the dialog never appeared: " << tool.errorOutput();
    ASSERT_TRUE(run("xdotool windowfocus --sync " + window));
    ASSERT_TRUE(run("xdotool key Return"));
    EXPECT_EQ(tool.waitForExit(), 1);
    // Exit code 1 is also what a sanitizer report gives, so the cause is checked too.
    EXPECT_EQ(errors(), "configtool: could not write config.cfg\n");
    EXPECT_TRUE(fs::is_directory(dir_ / "config.cfg"));
}

TEST_F(ConfigToolEndToEnd, OnAFullDiskOkReportsTheFailureAndTheOldFileStaysWhole) {
    // A private, small file system filled up, in a mount namespace of its own.
    if (std::system("unshare -rm true > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs unshare for a private file system";
    const std::string before = "640 480 0 0 0 0 ";
    const fs::path wrapper = dir_ / "on-full-disk.sh";
    std::ofstream(wrapper) << "#!/bin/sh\n"
                              "exec unshare -rm sh -c '\n"
                              "mkdir disk && mount -t tmpfs -o size=64k tmpfs disk || exit 90\n"
                              "printf \"%s\" \""
                           << before
                           << "\" > disk/config.cfg\n"
                              "dd if=/dev/zero of=disk/filler bs=1k count=1000 2>/dev/null\n"
                              "cd disk && \""
                           << fs::absolute(gBinary).string()
                           << "\"; code=$?\n"
                              "cp config.cfg ../after.cfg; ls -A > ../listing.txt; exit $code'\n";
    fs::permissions(wrapper, fs::perms::owner_all);
    testsupport::ChildProcess tool(wrapper.string(), dir_, errorLog_);
    const std::string window = tool.waitForWindow("--onlyvisible --name '^Velmora Config$'");
    ASSERT_FALSE(window.empty()) << "the dialog never appeared: " << tool.errorOutput();
    ASSERT_TRUE(run("xdotool windowfocus --sync " + window));
    ASSERT_TRUE(run("xdotool key Return"));
    EXPECT_EQ(tool.waitForExit(), 1);
    EXPECT_EQ(errors(), "configtool: could not write config.cfg\n");
    std::ifstream after(dir_ / "after.cfg", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), before);
    std::ifstream listing(dir_ / "listing.txt");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(listing)), {}), "config.cfg\nfiller\n")
        << "a temporary file was left behind";
}

TEST_F(ConfigToolEndToEnd, EnterOnAFocusedCancelButtonCancels) {
    // OK would rewrite this as "640 480 0 0 0 0 ".
    const std::string before = "640\n480\n0\n0\n0\n0\n";
    std::ofstream(dir_ / "config.cfg", std::ios::binary) << before;
    Tool tool(dir_, errorLog_);
    const std::string window = tool.waitForWindow();
    ASSERT_FALSE(window.empty()) << "the dialog never appeared: " << tool.errorOutput();
    ASSERT_TRUE(run("xdotool windowfocus --sync " + window));
    // The focus starts on OK, the first control; Tab moves it to Cancel.
    ASSERT_TRUE(run("xdotool key Tab"));
    ASSERT_TRUE(run("xdotool key Return"));
    EXPECT_EQ(tool.waitForExit(), 0) << tool.errorOutput();
    EXPECT_EQ(configFile(), before);
}

TEST_F(ConfigToolEndToEnd, WithoutADisplayItExitsWithOneLineNamingTheCause) {
    // The child inherits the environment; take DISPLAY away only for it.
    const std::string display = std::getenv("DISPLAY");
    ::unsetenv("DISPLAY");
    Tool tool(dir_, errorLog_);
    const auto code = tool.waitForExit();
    ::setenv("DISPLAY", display.c_str(), 1);
    EXPECT_EQ(code, 1);
    const std::string text = errors();
    EXPECT_EQ(text.rfind("configtool: ", 0), 0u) << text;
    EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
    EXPECT_FALSE(configFile().has_value());
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc >= 3) {
        gBinary = argv[1];
        gArtefactDir = argv[2];
    }
    testsupport::PrivateDisplay display;
    return RUN_ALL_TESTS();
}
