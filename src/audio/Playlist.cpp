#include "audio/Playlist.h"

#include <cstdlib>
#include <fstream>

namespace audio {

bool Playlist::load(const std::string& fileName) {
    std::ifstream in(fileName);
    if (!in)
        return false;
    int n = 0;
    if (!(in >> n) || n == 0)
        return false;
    for (int i = 0; i < n; ++i) {
        std::string name;
        float percent = 0.0f;
        if (!(in >> name >> percent))
            break;
        add(name, percent / 100.0f);  // a refused long name just skips the pair
    }
    return true;
}

bool Playlist::add(const std::string& name, float volume) {
    if (name.size() > PlaylistEntry::kMaxName)
        return false;
    entries_.push_back({name, volume});
    current_ = entries_.begin();
    ++count_;
    return true;
}

const PlaylistEntry* Playlist::next() {
    if (current_ != entries_.end())
        ++current_;
    if (current_ == entries_.end())
        current_ = entries_.begin();
    return current();
}

const PlaylistEntry* Playlist::randomPick() {
    if (count_ == 0)
        return nullptr;
    const int steps = 2 * (std::rand() % count_);
    for (int i = 0; i < steps; ++i)
        next();
    return current();
}

void Playlist::clear() {
    entries_.clear();
    current_ = entries_.end();
    count_ = 0;
}

}  // namespace audio
