// Entry point of the game: answers --help and --version, moves into its working folder, reads
// the settings, opens the window on the real platform and runs the game until the window is
// closed or the program is told to stop.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Config.h"
#include "app/DataFolder.h"
#include "platform/MemoryPolicy.h"
#include "replay/ReplayFile.h"
#include "shell/DirectBattle.h"
#include "shell/GameProgram.h"
#include "shell/RealPlatform.h"

int main(int argc, char** argv) {
    platform::keepFreedMemory();
    const std::string name = app::programName(argc > 0 ? argv[0] : nullptr, "game");
    const app::CommandLine line = app::parseCommandLine(argc, argv);
    const std::string summary =
        std::string("Velmora, a side-view infantry battle game.\n\nOptions:\n") + shell::kDirectBattleUsage +
        "  --replay FILE               watch a recorded battle; the game ends with it\n";
    if (app::answerInformationOptions(line, name, summary))
        return 0;

    std::optional<shell::DirectBattle> direct;
    std::string error;
    if (!shell::parseDirectBattle(std::vector<std::string>(argv + 1, argv + argc), direct, error)) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return 2;
    }
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::optional<std::string> replayFile;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != "--replay")
            continue;
        if (i + 1 >= arguments.size()) {
            std::fprintf(stderr, "%s: missing value after --replay\n", name.c_str());
            return 2;
        }
        replayFile = arguments[++i];
    }
    // The files are named from where the game was started, before it moves to its folder.
    if (direct)
        direct->file = std::filesystem::absolute(direct->file).string();
    if (replayFile)
        replayFile = std::filesystem::absolute(*replayFile).string();
    if (!app::enterWorkingFolder(error)) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return 1;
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
    // Every battle fought is kept in "Replays" beside the settings; a replay watched is not.
    game.setReplays("Replays", VELMORA_VERSION);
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
