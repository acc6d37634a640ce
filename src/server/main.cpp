// Entry point of the headless host: reads its command line, finds the battlefield and the game's
// data, opens its port and hosts battles until SIGINT or SIGTERM. No display is ever opened.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/CommandLine.h"
#include "app/DataFolder.h"
#include "server/Server.h"
#include "server/ServerOptions.h"

namespace {

namespace fs = std::filesystem;

// SIGINT and SIGTERM are held back and looked for between turns, so a stop request never lands
// in the middle of a step and needs no flag shared with a handler.
class StopRequests {
  public:
    StopRequests() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGTERM);
        sigprocmask(SIG_BLOCK, &set_, nullptr);
    }
    bool pending() const {
        const timespec none{0, 0};
        return sigtimedwait(&set_, nullptr, &none) > 0;
    }

  private:
    sigset_t set_;
};

int fail(const std::string& program, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), what.c_str());
    return app::kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string name = app::programName(argc > 0 ? argv[0] : nullptr, "velmora-server");
    server::ServerSetup setup;
    if (const std::optional<int> status =
            server::readServerOptions(name, std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
                                      setup.options, std::cout, std::cerr))
        return *status;
    StopRequests stop;

    // Names on the command line are taken from where the server was started, before it moves into
    // the game's data.
    std::error_code ec;
    const fs::path started = fs::current_path(ec);
    const std::optional<fs::path> data = server::findDataFolder(started, app::currentExecutable());
    if (!data)
        return fail(name, "cannot find the game's data (Graphics/ and Maps/) here or beside the program");
    const std::optional<fs::path> battlefield = server::findBattlefield(setup.options.map, *data);
    if (!battlefield)
        return fail(name, "cannot read battlefield " + setup.options.map +
                              ": no such file, nor a battlefield of " + (*data / "Maps").string());
    std::string error;
    if (!server::loadBattlefield(*battlefield, setup, error))
        return fail(name, error);
    setup.gameVersion = VELMORA_VERSION;
    setup.replayFolder = fs::absolute(setup.options.replays, ec);
    fs::current_path(*data, ec);
    if (ec)
        return fail(name, "cannot enter " + data->string() + ": " + ec.message());

    const auto t0 = std::chrono::steady_clock::now();
    auto now = [t0] {
        return static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
                .count());
    };
    std::unique_ptr<server::Server> host = server::Server::open(setup, std::cout, std::cerr, now(), error);
    if (!host)
        return fail(name, "cannot wait on UDP port " + std::to_string(setup.options.port) + ": " + error);
    while (!stop.pending()) {
        if (!host->turn(now(), error))
            return fail(name, error);
    }
    host->shutDown("The host closed the battle.", now());
    std::cout << "Stopped." << std::endl;
    return app::kExitOk;
}
