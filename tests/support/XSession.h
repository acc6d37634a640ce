#pragma once
// What the end-to-end tests need to drive a real program on an X display: a private virtual
// X server, the program as a child process, shell commands (xdotool, import, convert) and
// their output.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

// Runs a shell command and returns its standard output.
inline std::string capture(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[256];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

// Runs a shell command; true when it exits with 0.
inline bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

inline std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// Real input through xdotool. A frame reads the devices once, so every press is held long enough
// for a few frames to see it, and each step waits for the program to catch up.

// Moves the mouse by raw units (the game reads the mouse relatively, scaled by 0.75).
inline void moveBy(int dx, int dy) {
    using namespace std::chrono_literals;
    run("xdotool mousemove_relative -- " + std::to_string(dx) + " " + std::to_string(dy));
    std::this_thread::sleep_for(300ms);
}

// From wherever the game's cursor is to its screen point (x, y): into the top-left corner first.
inline void moveTo(int x, int y) {
    moveBy(-3000, -3000);
    moveBy(x * 4 / 3, y * 4 / 3);
}

inline void click() {
    using namespace std::chrono_literals;
    run("xdotool mousedown 1");
    std::this_thread::sleep_for(300ms);
    run("xdotool mouseup 1");
    std::this_thread::sleep_for(300ms);
}

inline void holdKey(const std::string& key, std::chrono::milliseconds time = std::chrono::milliseconds(300),
                    std::chrono::milliseconds after = std::chrono::milliseconds(200)) {
    run("xdotool keydown " + key);
    std::this_thread::sleep_for(time);
    run("xdotool keyup " + key);
    std::this_thread::sleep_for(after);
}

// The id of the first window xdotool finds with `searchArguments` (e.g. "--name '^Title$'"),
// polled for up to three minutes (a sanitized program on a machine busy with other tests can take
// more than one to open its window), or until `stillWaiting` says the window can no longer come;
// empty if none appeared.
template <class StillWaiting>
std::string waitForWindow(const std::string& searchArguments, StillWaiting stillWaiting) {
    using namespace std::chrono_literals;
    for (int i = 0; i < 1800 && stillWaiting(); ++i) {
        const std::string id = firstLine(capture("xdotool search " + searchArguments + " 2>/dev/null"));
        if (!id.empty())
            return id;
        std::this_thread::sleep_for(100ms);
    }
    return {};
}

inline std::string waitForWindow(const std::string& searchArguments) {
    return waitForWindow(searchArguments, [] { return true; });
}

// The window's top-left corner on the screen; -1 where xdotool did not say.
inline std::pair<int, int> windowOrigin(const std::string& window) {
    std::istringstream geometry(capture("xdotool getwindowgeometry --shell " + window));
    int x = -1, y = -1;
    for (std::string line; std::getline(geometry, line);) {
        if (line.rfind("X=", 0) == 0)
            x = std::stoi(line.substr(2));
        else if (line.rfind("Y=", 0) == 0)
            y = std::stoi(line.substr(2));
    }
    return {x, y};
}

// Saves a screenshot of the whole screen.
inline bool screenshot(const std::string& png) {
    return run("import -window root '" + png + "'");
}

// Cuts the w x h area at (x, y) out of one image into another (or the same) file.
inline bool crop(const std::string& from, const std::string& to, int w, int h, int x, int y) {
    return run("convert '" + from + "' -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" +
               std::to_string(x) + "+" + std::to_string(y) + " +repage '" + to + "'");
}

// A picture of a program's window, read back from a screenshot of the root window.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    bool complete = false;  // the screenshot was taken, cut and read whole

    const unsigned char* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }

    // Pixels inside [x0, x1) × [y0, y1) for which `test` holds.
    template <class Test>
    int count(int x0, int y0, int x1, int y1, Test test) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += test(at(x, y));
        return n;
    }
};

// Screenshot of the root window cut to the w x h window and saved as `png`; `scratch` holds the
// intermediate files. An empty picture of the right size where a step failed.
inline Shot shootWindow(const std::string& window, const std::string& png,
                        const std::filesystem::path& scratch, int w, int h) {
    const std::string full = (scratch / "root.png").string();
    const std::string raw = (scratch / "shot.rgb").string();
    Shot shot;
    shot.width = w;
    shot.height = h;
    // Where the window's place is unknown, the corner of the screen.
    const auto [x, y] = windowOrigin(window);
    if (screenshot(full) && crop(full, png, w, h, std::max(x, 0), std::max(y, 0)) &&
        run("convert '" + png + "' -depth 8 rgb:'" + raw + "'")) {
        std::ifstream in(raw, std::ios::binary);
        shot.rgb.assign(std::istreambuf_iterator<char>(in), {});
    }
    shot.complete = shot.rgb.size() == static_cast<size_t>(w) * h * 3;
    shot.rgb.resize(static_cast<size_t>(w) * h * 3);
    return shot;
}

// A fresh copy of the data tree for one program's run, in the temporary folder under `name` and
// this process's id; the caller removes it.
inline std::filesystem::path copyDataTree(const std::string& data, const std::string& name) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::copy(data, dir, std::filesystem::copy_options::recursive);
    return dir;
}

// A program run as a child in its own working directory, its standard error going to a file.
// Stopped on destruction if it is still running: asked first, killed after ten seconds.
class ChildProcess {
  public:
    ChildProcess(const std::string& program, const std::filesystem::path& workingDir,
                 const std::filesystem::path& errorLog)
        : ChildProcess(program, {}, workingDir, errorLog) {}
    // The same with arguments after the program's name.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::filesystem::path& workingDir, const std::filesystem::path& errorLog)
        : errorLog_(errorLog) {
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int err = ::open(errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err >= 0)
                ::dup2(err, STDERR_FILENO);
            if (::chdir(workingDir.c_str()) == 0)
                ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
    }
    ~ChildProcess() {
        using namespace std::chrono_literals;
        if (pid_ <= 0 || exitCode_)
            return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_)
                return;
            std::this_thread::sleep_for(100ms);
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool running() {
        poll();
        return pid_ > 0 && !exitCode_;
    }

    // The window the program opens, as testsupport::waitForWindow finds it; empty at once if the
    // program ends first.
    std::string waitForWindow(const std::string& searchArguments) {
        return testsupport::waitForWindow(searchArguments, [this] { return running(); });
    }

    // What the program wrote to its standard error so far, for a failure message.
    std::string errorOutput() const {
        std::ifstream in(errorLog_);
        std::string text(std::istreambuf_iterator<char>(in), {});
        if (exitCode_)
            text += "(exit code " + std::to_string(*exitCode_) + ")";
        return text;
    }

    // Sends a signal while the program runs (a stop request from the desktop or the terminal).
    void signal(int number) {
        if (running())
            ::kill(pid_, number);
    }

    // The exit code (128 + signal when killed), or nothing if it still runs after a minute.
    std::optional<int> waitForExit() {
        using namespace std::chrono_literals;
        for (int i = 0; i < 600 && running(); ++i)
            std::this_thread::sleep_for(100ms);
        return exitCode_;
    }

  private:
    // Reaps the child if it has ended, keeping its exit code.
    void poll() {
        int status = 0;
        if (pid_ > 0 && !exitCode_ && ::waitpid(pid_, &status, WNOHANG) == pid_)
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::filesystem::path errorLog_;
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
};

// A virtual X server of our own for the program's lifetime, so that windows of tests running
// alongside on the shared display can neither cover ours nor take the keyboard focus or the
// pointer. Without Xvfb the shared display is used.
class PrivateDisplay {
  public:
    PrivateDisplay() {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0)
                ::dup2(null, STDERR_FILENO);
            const std::string fd = std::to_string(fds[1]);
            // -noreset: without it the server starts over whenever its last client leaves, and a
            // program connecting in that moment is turned away.
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
                     "tcp", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // The server writes its display number once it accepts connections.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (number.empty())
            return;
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
        // Not before a client is served: a program that finds no display ends at once.
        using namespace std::chrono_literals;
        for (int i = 0; i < 300 && !run("xdpyinfo > /dev/null 2>&1"); ++i)
            std::this_thread::sleep_for(100ms);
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

}  // namespace testsupport
