// libFuzzer target: any bytes as config.cfg. Every reader must cope, and what the dialog read
// must survive its own write and read unchanged.
#include <cstdint>
#include <cstdlib>

#include "../common/Scratch.h"
#include "shell/Config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string input = fuzzing::scratch("config.cfg");
    static const std::string copy = fuzzing::scratch("copy.cfg");
    fuzzing::writeScratch(input, data, size);
    const shell::GameConfig game = shell::readConfig(input);
    const shell::GameConfig editor = shell::readEditorConfig(input);
    if (game.textureFilter != 1 && game.textureFilter != 2)
        std::abort();
    if (editor.width != game.width || editor.height != game.height || !editor.music)
        std::abort();  // the editor reads the same first values and never the sixth
    const shell::ConfigValues values = shell::readConfigValues(input);
    if (!shell::writeConfigValues(values, copy))
        std::abort();
    const shell::ConfigValues again = shell::readConfigValues(copy);
    if (again.width != values.width || again.height != values.height ||
        again.fullscreen != values.fullscreen || again.bilinear != values.bilinear ||
        again.wsad != values.wsad || again.music != values.music) {
        std::abort();
    }
    return 0;
}
