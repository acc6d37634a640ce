// libFuzzer target: any bytes as the music play list. Every entry it keeps has a bounded name and a
// volume between silent and full, and walking the list never ends outside it.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "../common/Scratch.h"
#include "audio/Playlist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string input = fuzzing::scratch("music.txt");
    fuzzing::writeScratch(input, data, size);
    audio::Playlist list;
    const bool loaded = list.load(input);
    if (!loaded && list.count() != 0)
        std::abort();
    for (int i = 0; i <= list.count(); ++i) {
        const audio::PlaylistEntry* e = list.next();
        if (!e)
            break;
        if (e->name.size() > audio::PlaylistEntry::kMaxName || !std::isfinite(e->volume) ||
            e->volume < 0.0f || e->volume > 1.0f) {
            std::abort();
        }
    }
    if (list.count() > 0 && !list.randomPick())
        std::abort();
    return 0;
}
