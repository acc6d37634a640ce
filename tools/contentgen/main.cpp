// contentgen DATA_DIR [CONTACT_DIR] [--only-images]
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
    contentgen::writeSounds(out);
    contentgen::writeMusic(out);
    bool ok = out.ok();
    if (argc >= 3) {
        ok = out.writeContactSheets(argv[2]) && ok;
    }
    if (!ok) {
        std::fprintf(stderr, "contentgen: the data tree is incomplete\n");
        return 1;
    }
    return 0;
}
