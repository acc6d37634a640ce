#include "audio/Playlist.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>

#include "platform/SafeFile.h"

namespace audio {

namespace {

// A play list names a few dozen tracks; anything far larger is not one.
constexpr std::uint64_t kMaxListBytes = 1u << 20;

}  // namespace

bool Playlist::load(const std::string& fileName) {
    std::string text;
    if (platform::readRegularFile(fileName, kMaxListBytes, text) != platform::ReadResult::Ok)
        return false;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    int n = 0;
    if (!(in >> n) || n == 0)
        return false;
    for (int i = 0; i < n; ++i) {
        std::string name;
        if (!(in >> name))
            break;
        // The volume is read as C reads a float: "inf", "nan" and values beyond a float's range
        // are numbers too (not finite ones, which `add` refuses), where a stream would stop.
        in >> std::ws;
        const std::streamoff at = in.tellg();
        if (at < 0)
            break;
        const char* start = text.c_str() + at;
        char* end = nullptr;
        const float percent = std::strtof(start, &end);
        if (end == start)
            break;
        in.seekg(at + (end - start));
        add(name, percent / 100.0f);  // a refused name or volume just skips the pair
    }
    return true;
}

bool Playlist::add(const std::string& name, float volume) {
    if (name.size() > PlaylistEntry::kMaxName || !std::isfinite(volume))
        return false;
    entries_.push_back({name, std::clamp(volume, 0.0f, 1.0f)});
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
