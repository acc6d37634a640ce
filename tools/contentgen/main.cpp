// contentgen DATA_DIR [CONTACT_DIR]
//
// Writes every image, sound, music track and battlefield of the game into DATA_DIR, and
// contact sheets of the images into CONTACT_DIR. The output is the same, byte for byte, on
// every run.
#include <cstdio>
#include <string>

#include "Art.h"
#include "Audio.h"
#include "Output.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: contentgen DATA_DIR [CONTACT_DIR]\n");
        return 2;
    }
    contentgen::Output out(argv[1]);
    contentgen::writeSoldierImages(out);
    contentgen::writeGameImages(out);
    contentgen::writeThemes(out);
    contentgen::writeIcons(out);
    contentgen::writeSounds(out);
    contentgen::writeMusic(out);
    const std::string contact = argc >= 3 ? argv[2] : "";
    bool ok = contentgen::writeBattlefields(out, contact) && out.ok();
    if (!contact.empty()) {
        ok = out.writeContactSheets(contact) && ok;
    }
    if (!ok) {
        std::fprintf(stderr, "contentgen: the data tree is incomplete\n");
        return 1;
    }
    return 0;
}
