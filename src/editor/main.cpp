// Entry point of the battlefield editor: reads the settings, opens the window on the real
// platform and runs the editor until the window is closed or "Exit" is chosen.
#include <cstdio>
#include <memory>
#include <string>

#include "editor/EditorPlatform.h"
#include "editor/EditorProgram.h"
#include "platform/Process.h"
#include "shell/Config.h"

int main() {
    const shell::GameConfig config = shell::readEditorConfig();

    std::string error;
    std::unique_ptr<editor::EditorPlatform> platform = editor::EditorPlatform::open(config, error);
    if (!platform) {
        std::fprintf(stderr, "editor: %s\n", error.c_str());
        return 1;
    }
    platform::PosixLauncher launcher;
    editor::EditorProgram program(config, platform->services());
    program.setPlayTest(&launcher, platform::siblingProgram({"game", "velmora"}));
    if (!program.start(error)) {
        if (!platform->graphicsError().empty())
            error += ": " + platform->graphicsError();
        std::fprintf(stderr, "editor: %s\n", error.c_str());
        return 1;
    }
    program.run();
    program.shutdown();
    return 0;
}
