// Entry point of the battlefield editor: reads the settings, opens the window on the real
// platform and runs the editor until the window is closed or "Exit" is chosen.
#include <cstdio>
#include <memory>
#include <string>

#include "editor/EditorProgram.h"
#include "platform/Process.h"
#include "platform/real/GlDevice.h"
#include "platform/real/SdlClock.h"
#include "platform/real/SdlKeyboard.h"
#include "platform/real/SdlMouse.h"
#include "platform/real/SdlWindow.h"
#include "shell/Config.h"

int main() {
    const shell::GameConfig config = shell::readEditorConfig();

    std::string error;
    std::unique_ptr<platform::SdlWindow> window = platform::SdlWindow::create(
        editor::kEditorTitle, config.width, config.height, config.fullscreen, error);
    if (!window) {
        std::fprintf(stderr, "editor: %s\n", error.c_str());
        return 1;
    }
    platform::GlGraphicsSystem graphics;
    platform::SdlMouseSystem mice;
    platform::SdlKeyboard keyboard;
    platform::SdlClock clock;
    platform::PosixLauncher launcher;

    editor::EditorProgram program(config, {*window, graphics, mice, keyboard, clock});
    program.setPlayTest(&launcher, platform::siblingProgram({"game", "velmora"}));
    if (!program.start(error)) {
        if (!graphics.lastError().empty())
            error += ": " + graphics.lastError();
        std::fprintf(stderr, "editor: %s\n", error.c_str());
        return 1;
    }
    program.run();
    program.shutdown();
    return 0;
}
