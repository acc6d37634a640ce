// Entry point of the game: reads the settings, opens the window on the real platform and runs
// the game until the window is closed or the program is told to stop.
#include <cstdio>
#include <string>

#include "platform/real/GlDevice.h"
#include "platform/real/SdlClock.h"
#include "platform/real/SdlKeyboard.h"
#include "platform/real/SdlMouse.h"
#include "platform/real/SdlWindow.h"
#include "shell/Config.h"
#include "shell/GameProgram.h"

int main() {
    const shell::GameConfig config = shell::readConfig();

    std::string error;
    auto window =
        platform::SdlWindow::create("Velmora", config.width, config.height, config.fullscreen, error);
    if (!window) {
        std::fprintf(stderr, "game: cannot open the window: %s\n", error.c_str());
        return 1;
    }
    platform::GlGraphicsSystem graphics;
    platform::SdlMouseSystem mice;
    platform::SdlKeyboard keyboard;
    platform::SdlClock clock;

    shell::GameProgram game(config, {*window, graphics, mice, keyboard, clock});
    if (!game.start(error)) {
        std::fprintf(stderr, "game: %s\n", error.c_str());
        return 1;
    }
    game.run();
    game.shutdown();
    return 0;
}
