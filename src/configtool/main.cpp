// configtool: the settings dialog. Reads config.cfg from the working directory when it opens and
// writes it at OK. Exits with 1 when the file could not be written, so a failure never looks
// like success.
#include <FL/Fl.H>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "configtool/DialogWindow.h"
#include "configtool/SettingsDialog.h"

namespace {

// FLTK's fatal errors (no display) end the program with one line naming the cause.
[[noreturn]] void reportFatal(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::fputs("configtool: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
    std::exit(1);
}

}  // namespace

int main() {
    Fl::fatal = reportFatal;
    Fl::visible_focus(1);
    // A narrow sans face at 8 points (11 pixels at 96 dots per inch) keeps the longest caption,
    // "Bilinear Filtering", inside its box; fontconfig substitutes a near face if it is missing.
    Fl::set_font(FL_HELVETICA, " Liberation Sans");
    FL_NORMAL_SIZE = 11;

    configtool::SettingsDialog dialog;
    {
        configtool::DialogWindow window(dialog);
        window.runModal();
    }
    if (dialog.outcome() == configtool::SettingsDialog::Outcome::WriteFailed) {
        std::fputs("configtool: could not write config.cfg\n", stderr);
        return 1;
    }
    return 0;
}
