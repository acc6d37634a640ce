// Entry point of the game: reads its command line, moves into its working folder, checks the
// battlefield or replay it was given, reads the settings, opens the window on the real platform
// and runs the game until the window is closed or the program is told to stop.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Config.h"
#include "app/DataFolder.h"
#include "platform/MemoryPolicy.h"
#include "replay/ReplayFile.h"
#include "shell/GameCommandLine.h"
#include "shell/GameProgram.h"
#include "shell/RealPlatform.h"

int main(int argc, char** argv) {
    platform::keepFreedMemory();
    const std::string name = app::programName(argc > 0 ? argv[0] : nullptr, "game");
    shell::GameOptions options;
    if (const std::optional<int> status =
            shell::readGameCommandLine(name, std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
                                       options, std::cout, std::cerr))
        return *status;
    std::optional<shell::DirectBattle>& direct = options.direct;
    std::optional<std::string>& replayFile = options.replay;

    // The files are named from where the game was started, before it moves to its folder; a
    // message names them as they were given.
    const std::string battlefieldGiven = direct ? direct->file : std::string();
    if (direct)
        direct->file = std::filesystem::absolute(direct->file).string();
    if (replayFile)
        replayFile = std::filesystem::absolute(*replayFile).string();
    std::string error;
    if (!app::enterWorkingFolder(error)) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return 1;
    }
    // A battlefield the game cannot read is said so here, before any window opens, and not
    // shown as an empty battle.
    if (direct) {
        const std::string problem = shell::battlefieldProblem(direct->file);
        if (!problem.empty()) {
            std::fprintf(stderr, "%s: cannot read battlefield %s: %s\n", name.c_str(),
                         battlefieldGiven.c_str(), problem.c_str());
            return 1;
        }
    }
    const app::GameConfig config = app::readConfig();
    std::optional<replay::Replay> watched;
    if (replayFile) {
        watched.emplace();
        const replay::ReadResult read = replay::readReplay(*replayFile, VELMORA_VERSION, *watched);
        if (read.status != replay::ReadStatus::Ok) {
            std::fprintf(stderr, "%s: cannot watch the replay: %s\n", name.c_str(), read.message.c_str());
            return 1;
        }
        std::string unfit;
        if (!shell::GameProgram::canWatch(*watched, config, unfit)) {
            std::fprintf(stderr, "%s: cannot watch the replay: %s\n", name.c_str(), unfit.c_str());
            return 1;
        }
    }

    std::unique_ptr<shell::RealPlatform> platform = shell::RealPlatform::open(config, error);
    if (!platform) {
        // The window's own message names what failed (the display, the size, the mode).
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return 1;
    }
    shell::GameProgram game(config, platform->services());
    // Keys, buttons and controller as the player bound them; the defaults follow config.cfg.
    const input::Controls defaults =
        input::defaultControls({config.keyLeft, config.keyRight, config.keyDown, config.keyUp});
    std::string controlsProblem;
    game.setControls(input::readControls(input::kControlsFileName, defaults, controlsProblem));
    if (!controlsProblem.empty())
        std::fprintf(stderr, "%s: %s: %s; using the default controls\n", name.c_str(),
                     input::kControlsFileName, controlsProblem.c_str());
    game.setGamepads(&platform->gamepads());
    // Every battle fought is kept in "Replays" beside the settings; a replay watched is not.
    game.setReplays("Replays", VELMORA_VERSION);
    // The network screens' settings live beside config.cfg, in a file of their own.
    std::string networkProblem;
    game.setNetworkSettings(app::readNetworkSettings(app::kNetworkSettingsFile, networkProblem),
                            app::kNetworkSettingsFile);
    if (!networkProblem.empty())
        std::fprintf(stderr, "%s: %s: %s; using the defaults for what did not read\n", name.c_str(),
                     app::kNetworkSettingsFile, networkProblem.c_str());
    if (options.network)
        game.setNetStart(*options.network);
    if (direct)
        game.setDirectBattle(*direct);
    if (watched) {
        if (!game.watchReplay(std::move(*watched), error)) {
            std::fprintf(stderr, "%s: cannot watch the replay: %s\n", name.c_str(), error.c_str());
            return 1;
        }
        game.setWatchOnly();
    }
    if (!game.start(error)) {
        // The drawing device keeps the reason it could not be created.
        if (!platform->graphicsError().empty())
            error += ": " + platform->graphicsError();
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return 1;
    }
    game.run();
    game.shutdown();
    return 0;
}
