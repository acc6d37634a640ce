// Starts the real configtool under the X display, drives it with xdotool and checks the file it
// leaves behind. Arguments: the configtool binary and a directory for the screenshot.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "configtool/Layout.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string gBinary;
std::string gArtefactDir;

// Runs a shell command and returns its standard output.
std::string capture(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[256];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) {
            out.append(buffer, n);
        }
        ::pclose(p);
    }
    return out;
}

bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

class Tool {
  public:
    // Runs the program in `workingDir`, its standard error going to `errorLog`.
    Tool(const fs::path& workingDir, const fs::path& errorLog) {
        pid_ = ::fork();
        if (pid_ == 0) {
            const int err = ::open(errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err >= 0) {
                ::dup2(err, STDERR_FILENO);
            }
            if (::chdir(workingDir.c_str()) == 0) {
                ::execl(gBinary.c_str(), gBinary.c_str(), static_cast<char*>(nullptr));
            }
            ::_exit(127);
        }
    }
    ~Tool() {
        if (pid_ > 0 && !exitCode_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // The dialog's window id once it is mapped, or empty.
    std::string waitForWindow() const {
        for (int i = 0; i < 600; ++i) {
            const std::string id =
                firstLine(capture("xdotool search --onlyvisible --name '^Velmora Config$' 2>/dev/null"));
            if (!id.empty()) {
                return id;
            }
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }

    // The exit code, or nothing if the program is still running after the timeout.
    std::optional<int> waitForExit() {
        for (int i = 0; i < 600 && !exitCode_; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            } else {
                std::this_thread::sleep_for(100ms);
            }
        }
        return exitCode_;
    }

  private:
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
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

// The window's top-left corner on the screen.
std::pair<int, int> windowOrigin(const std::string& window) {
    std::istringstream geometry(capture("xdotool getwindowgeometry --shell " + window));
    int x = -1, y = -1;
    for (std::string line; std::getline(geometry, line);) {
        if (line.rfind("X=", 0) == 0) {
            x = std::stoi(line.substr(2));
        } else if (line.rfind("Y=", 0) == 0) {
            y = std::stoi(line.substr(2));
        }
    }
    return {x, y};
}

// Brightness (0..255) of one screen pixel in a screenshot file.
int brightnessAt(const std::string& png, int x, int y) {
    const std::string v = capture("convert '" + png + "' -format '%[fx:int(255*intensity)]' -crop 1x1+" +
                                  std::to_string(x) + "+" + std::to_string(y) + " info:");
    return v.empty() ? -1 : std::stoi(v);
}

TEST_F(ConfigToolEndToEnd, CursorKeysThenOkWritesTheFile) {
    Tool tool(dir_, errorLog_);
    const std::string window = tool.waitForWindow();
    ASSERT_FALSE(window.empty()) << "the dialog never appeared";
    ASSERT_TRUE(run("xdotool windowfocus --sync " + window));
    // Both icon pictures are on the window for the desktop to show.
    const std::string icon = capture("xprop -id " + window + " _NET_WM_ICON");
    EXPECT_NE(icon.find("Icon (32 x 32)"), std::string::npos) << icon.substr(0, 200);
    EXPECT_NE(icon.find("Icon (16 x 16)"), std::string::npos) << icon.substr(0, 200);
    ASSERT_TRUE(click(window, configtool::kCursorKeys));

    // The view must show the new check: the dot of "Cursor Keys" dark, that of "WSAD Keys" gone.
    // The dot sits 6 pixels into the radio's 12-pixel disc, which is centred on the control.
    const auto [wx, wy] = windowOrigin(window);
    auto dot = [&](int id) {
        const auto r = configtool::toPixels(control(id));
        return std::pair{wx + r.x + 1 + 6, wy + r.y + (r.h - 12) / 2 + 6};
    };
    const std::string shot = (fs::path(gArtefactDir) / "configtool-dialog.png").string();
    const auto& [cursorX, cursorY] = dot(configtool::kCursorKeys);
    const auto& [wsadX, wsadY] = dot(configtool::kWsadKeys);
    int cursorDot = -1;
    for (int i = 0; i < 20; ++i) {  // the redraw may trail the click a little
        ASSERT_TRUE(run("import -window root '" + shot + "'"));
        cursorDot = brightnessAt(shot, cursorX, cursorY);
        if (cursorDot >= 0 && cursorDot < 64) {
            break;
        }
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_LT(cursorDot, 64) << "Cursor Keys does not show as checked";
    EXPECT_GT(brightnessAt(shot, wsadX, wsadY), 192) << "WSAD Keys still shows as checked";
    // Keep the dialog alone as the artefact.
    run("convert '" + shot + "' -crop " +
        std::to_string(configtool::unitsToPixelsX(configtool::kDialogWidthUnits)) + "x" +
        std::to_string(configtool::unitsToPixelsY(configtool::kDialogHeightUnits)) + "+" +
        std::to_string(wx) + "+" + std::to_string(wy) + " +repage '" + shot + "'");

    ASSERT_TRUE(click(window, configtool::kOk));
    EXPECT_EQ(tool.waitForExit(), 0) << errors();
    EXPECT_EQ(configFile(), "800 600 1 1 0 1 ");
}

TEST_F(ConfigToolEndToEnd, EscapeLeavesTheFileUnchanged) {
    const std::string before = "1024 768 0 1 0 1 ";
    std::ofstream(dir_ / "config.cfg", std::ios::binary) << before;
    Tool tool(dir_, errorLog_);
    const std::string window = tool.waitForWindow();
    ASSERT_FALSE(window.empty()) << "the dialog never appeared";
    ASSERT_TRUE(run("xdotool windowfocus --sync " + window));
    ASSERT_TRUE(click(window, configtool::kRes640x480));
    ASSERT_TRUE(click(window, configtool::kMusic));
    ASSERT_TRUE(run("xdotool key Escape"));
    EXPECT_EQ(tool.waitForExit(), 0) << errors();
    EXPECT_EQ(configFile(), before);
}

TEST_F(ConfigToolEndToEnd, EnterConfirmsAndAFailedWriteExitsWithAnError) {
    // A directory where the file should be: it reads as defaults and cannot be written.
    fs::create_directory(dir_ / "config.cfg");
    Tool tool(dir_, errorLog_);
    const std::string window = tool.waitForWindow();
    ASSERT_FALSE(window.empty()) << "the dialog never appeared";
    ASSERT_TRUE(run("xdotool windowfocus --sync " + window));
    ASSERT_TRUE(run("xdotool key Return"));
    EXPECT_EQ(tool.waitForExit(), 1);
    // Exit code 1 is also what a sanitizer report gives, so the cause is checked too.
    EXPECT_EQ(errors(), "configtool: could not write config.cfg\n");
    EXPECT_TRUE(fs::is_directory(dir_ / "config.cfg"));
}

TEST_F(ConfigToolEndToEnd, EnterOnAFocusedCancelButtonCancels) {
    // OK would rewrite this as "640 480 0 0 0 0 ".
    const std::string before = "640\n480\n0\n0\n0\n0\n";
    std::ofstream(dir_ / "config.cfg", std::ios::binary) << before;
    Tool tool(dir_, errorLog_);
    const std::string window = tool.waitForWindow();
    ASSERT_FALSE(window.empty()) << "the dialog never appeared";
    ASSERT_TRUE(run("xdotool windowfocus --sync " + window));
    // The focus starts on OK, the first control; Tab moves it to Cancel.
    ASSERT_TRUE(run("xdotool key Tab"));
    ASSERT_TRUE(run("xdotool key Return"));
    EXPECT_EQ(tool.waitForExit(), 0) << errors();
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

// A virtual X server of our own, so that windows of tests running alongside on the shared
// display can neither cover the dialog nor take its keyboard focus. Without Xvfb the shared
// display is used.
class PrivateDisplay {
  public:
    PrivateDisplay() {
        int fds[2];
        if (::pipe(fds) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) {
                ::dup2(null, STDERR_FILENO);
            }
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
                     "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // The server writes its display number once it accepts connections.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        ::close(fds[0]);
        if (!number.empty()) {
            ::setenv("DISPLAY", (":" + number).c_str(), 1);
        }
    }
    ~PrivateDisplay() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  private:
    pid_t pid_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc >= 3) {
        gBinary = argv[1];
        gArtefactDir = argv[2];
    }
    PrivateDisplay display;
    return RUN_ALL_TESTS();
}
