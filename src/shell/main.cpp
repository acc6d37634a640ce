// Entry point of the game: reads the settings, opens the window on the real platform and runs
// the game until the window is closed or the program is told to stop.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/Config.h"
#include "shell/DirectBattle.h"
#include "shell/GameProgram.h"
#include "shell/RealPlatform.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    for (const std::string& a : arguments) {
        if (a == "--help") {
            std::printf("Usage: game [options]\nVelmora, a side-view infantry battle game.\n\n%s",
                        shell::kDirectBattleUsage);
            return 0;
        }
    }
    std::optional<shell::DirectBattle> direct;
    std::string error;
    if (!shell::parseDirectBattle(arguments, direct, error)) {
        std::fprintf(stderr, "game: %s\n", error.c_str());
        return 2;
    }
    const shell::GameConfig config = shell::readConfig();

    std::unique_ptr<shell::RealPlatform> platform = shell::RealPlatform::open(config, error);
    if (!platform) {
        // The window's own message names what failed (the display, the size, the mode).
        std::fprintf(stderr, "game: %s\n", error.c_str());
        return 1;
    }
    shell::GameProgram game(config, platform->services());
    if (direct)
        game.setDirectBattle(*direct);
    if (!game.start(error)) {
        // The drawing device keeps the reason it could not be created.
        if (!platform->graphicsError().empty())
            error += ": " + platform->graphicsError();
        std::fprintf(stderr, "game: %s\n", error.c_str());
        return 1;
    }
    game.run();
    game.shutdown();
    return 0;
}
