// Entry point of the battlefield editor: reads the settings, opens the window on the real
// platform and runs the editor until the window is closed or "Exit" is chosen.
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "app/Config.h"
#include "app/DataFolder.h"
#include "editor/EditorPlatform.h"
#include "editor/EditorProgram.h"
#include "platform/MemoryPolicy.h"
#include "platform/Process.h"

int main(int argc, char** argv) {
    platform::keepFreedMemory();
    const std::string name = app::programName(argc > 0 ? argv[0] : nullptr, "editor");
    app::CommandLine line(name, "The Velmora battlefield editor.");
    line.describe(app::kWorkingFolderHelp);
    if (const std::optional<int> status = line.read(argc, argv, std::cout, std::cerr))
        return *status;

    std::string error;
    if (!app::enterWorkingFolder(error)) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return 1;
    }
    const app::GameConfig config = app::readEditorConfig();

    std::unique_ptr<editor::EditorPlatform> platform = editor::EditorPlatform::open(config, error);
    if (!platform) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return 1;
    }
    // Drawn by the content generator into the data tree; a window without it still works.
    platform->window().setIcon("icons/velmora-editor.tga");
    // The play-test starts the game installed beside the editor, under either name.
    platform::PosixLauncher launcher;
    editor::EditorProgram program(config, platform->services());
    program.setPlayTest(&launcher, platform::siblingProgram({"game", "velmora"}));
    if (!program.start(error)) {
        if (!platform->graphicsError().empty())
            error += ": " + platform->graphicsError();
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return 1;
    }
    program.run();
    program.shutdown();
    return 0;
}
