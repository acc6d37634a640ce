// Entry point of the game: reads the settings, opens the window on the real platform and runs
// the game until the window is closed or the program is told to stop.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/audio/AudioDevices.h"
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
        // The window's own message names what failed (the display, the size, the mode).
        std::fprintf(stderr, "game: %s\n", error.c_str());
        return 1;
    }
    platform::GlGraphicsSystem graphics;
    platform::SdlMouseSystem mice;
    platform::SdlKeyboard keyboard;
    platform::SdlClock clock;
    // Opened before the sound system and the music player and destroyed after them: the game
    // below is destroyed first.
    std::unique_ptr<platform::AudioOutput> audio = platform::openAudioOutput();

    shell::GameProgram game(config, {*window, graphics, mice, keyboard, clock, *audio});
    if (!game.start(error)) {
        // The drawing device keeps the reason it could not be created.
        if (!graphics.lastError().empty())
            error += ": " + graphics.lastError();
        std::fprintf(stderr, "game: %s\n", error.c_str());
        return 1;
    }
    game.run();
    game.shutdown();
    return 0;
}
