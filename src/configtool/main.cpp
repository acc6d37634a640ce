// configtool: the settings dialog. Reads its command line (--help and --version), moves into its working
// folder, reads config.cfg there when it opens and writes it at OK. Exits with 1 when the file could not be
// written, so a failure never looks like success.
#include <FL/Fl.H>
#include <errno.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "app/CommandLine.h"
#include "app/DataFolder.h"
#include "configtool/ControlsWindow.h"
#include "configtool/DialogWindow.h"
#include "configtool/SettingsDialog.h"
#include "platform/MemoryPolicy.h"

namespace {

// FLTK's fatal errors (no display) end the program with one line naming the cause. The handler
// gets no context, so the name comes from the C library's copy of argv[0].
[[noreturn]] void reportFatal(const char* format, ...) {
    std::fprintf(stderr, "%s: ", program_invocation_short_name);
    // FLTK names an unset display as an empty string; say it the way the other programs do.
    if (std::string_view(format).starts_with("Can't open display")) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "cannot open the display: %s\n",
                     display && *display ? (std::string("no X display answered at ") + display).c_str()
                                         : "no X11 display (DISPLAY is not set)");
        std::exit(1);
    }
    std::va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    platform::keepFreedMemory();
    const std::string name = app::programName(argc > 0 ? argv[0] : nullptr, "configtool");
    app::CommandLine line(name, "The Velmora settings dialog: screen, keys and music.");
    line.describe(app::kWorkingFolderHelp);
    bool controls = false;
    line.flag("--controls",
              "open the Controls window instead: every action's keys, mouse buttons and controller "
              "input, kept in controls.cfg",
              controls);
    if (const std::optional<int> status = line.read(argc, argv, std::cout, std::cerr))
        return *status;
    std::string error;
    if (!app::enterWorkingFolder(error)) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return 1;
    }

    Fl::fatal = reportFatal;
    Fl::visible_focus(1);
    // A narrow sans face at 8 points (11 pixels at 96 dots per inch) keeps the longest caption,
    // "Bilinear Filtering", inside its box; fontconfig substitutes a near face if it is missing.
    Fl::set_font(FL_HELVETICA, " Liberation Sans");
    FL_NORMAL_SIZE = 11;

    if (controls) {
        // The defaults follow the key layout chosen in config.cfg.
        const app::GameConfig config = app::readConfig();
        configtool::ControlsEditor editor(
            input::kControlsFileName,
            input::defaultControls({config.keyLeft, config.keyRight, config.keyDown, config.keyUp}));
        editor.load();
        {
            configtool::ControlsWindow window(editor);
            window.runModal();
        }
        return 0;
    }

    configtool::SettingsDialog dialog;
    {
        configtool::DialogWindow window(dialog);
        window.runModal();
    }
    if (dialog.outcome() == configtool::SettingsDialog::Outcome::WriteFailed) {
        std::fprintf(stderr, "%s: could not write config.cfg\n", name.c_str());
        return 1;
    }
    return 0;
}
