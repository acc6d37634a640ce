// Entry point of the game: reads the settings, opens the window on the real platform and runs
// the game until the window is closed or the program is told to stop.
#include <cstdio>
#include <memory>
#include <string>

#include "shell/Config.h"
#include "shell/GameProgram.h"
#include "shell/RealPlatform.h"

int main() {
    const shell::GameConfig config = shell::readConfig();

    std::string error;
    std::unique_ptr<shell::RealPlatform> platform = shell::RealPlatform::open(config, error);
    if (!platform) {
        // The window's own message names what failed (the display, the size, the mode).
        std::fprintf(stderr, "game: %s\n", error.c_str());
        return 1;
    }
    shell::GameProgram game(config, platform->services());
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
