// libFuzzer target: any bytes as config.cfg. Every reader must cope, and what the dialog read
// must survive its own write and read unchanged.
#include <cstdint>
#include <cstdlib>

#include "../common/Scratch.h"
#include "app/Config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string input = fuzzing::scratch("config.cfg");
    static const std::string copy = fuzzing::scratch("copy.cfg");
    fuzzing::writeScratch(input, data, size);
    const app::GameConfig game = app::readConfig(input);
    const app::GameConfig editor = app::readEditorConfig(input);
    if (game.textureFilter != 1 && game.textureFilter != 2)
        std::abort();
    if (editor.width != game.width || editor.height != game.height || !editor.music)
        std::abort();  // the editor reads the same first values and never the sixth
    const app::ConfigValues values = app::readConfigValues(input);
    if (!app::writeConfigValues(values, copy))
        std::abort();
    const app::ConfigValues again = app::readConfigValues(copy);
    if (again.width != values.width || again.height != values.height ||
        again.fullscreen != values.fullscreen || again.bilinear != values.bilinear ||
        again.wsad != values.wsad || again.music != values.music) {
        std::abort();
    }
    return 0;
}
