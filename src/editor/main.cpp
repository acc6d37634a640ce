// Entry point of the battlefield editor: answers --help and --version, moves into its working
// folder, reads the settings, opens the window on the real platform and runs the editor until the
// window is closed or "Exit" is chosen.
#include <cstdio>
#include <memory>
#include <string>

#include "editor/EditorProgram.h"
#include "platform/real/GlDevice.h"
#include "platform/real/SdlClock.h"
#include "platform/real/SdlKeyboard.h"
#include "platform/real/SdlMouse.h"
#include "platform/real/SdlWindow.h"
#include "shell/CommandLine.h"
#include "shell/Config.h"
#include "shell/DataFolder.h"

int main(int argc, char** argv) {
    const std::string name = shell::programName(argc > 0 ? argv[0] : nullptr, "editor");
    const shell::CommandLine line = shell::parseCommandLine(argc, argv);
    if (shell::answerInformationOptions(line, name, "The Velmora battlefield editor."))
        return 0;

    std::string error;
    if (!shell::enterWorkingFolder(error)) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return 1;
    }
    const shell::GameConfig config = shell::readEditorConfig();

    std::unique_ptr<platform::SdlWindow> window = platform::SdlWindow::create(
        editor::kEditorTitle, config.width, config.height, config.fullscreen, error);
    if (!window) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return 1;
    }
    // Drawn by the content generator into the data tree; a window without it still works.
    window->setIcon("icons/hicolor/64x64/apps/velmora-editor.png");
    platform::GlGraphicsSystem graphics;
    platform::SdlMouseSystem mice;
    platform::SdlKeyboard keyboard;
    platform::SdlClock clock;

    editor::EditorProgram program(config, {*window, graphics, mice, keyboard, clock});
    if (!program.start(error)) {
        if (!graphics.lastError().empty())
            error += ": " + graphics.lastError();
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return 1;
    }
    program.run();
    program.shutdown();
    return 0;
}
