// libFuzzer target: a directory of battlefield files as a stranger's download may leave it. The
// input's first line is the search pattern; every further line makes one entry: its first byte
// picks the kind (file, directory, named pipe, link to the previous entry, dangling link), the
// rest is the name. The game's map cycle, the editor's listing line and loading every entry must
// cope, and nothing may block on a pipe.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "../common/Scratch.h"
#include "world/BattlefieldFile.h"
#include "world/MapListing.h"
#include "world/MapObjects.h"
#include "world/Overlays.h"
#include "world/Terrain.h"

namespace {

constexpr char kBattlefield[] =
    "3 1 0 0 0 0 0 0 -1 10 0 -1 0 10 -1 1 2 3 0 1 1 4294967295 1 1 1Graphics/default";

void makeEntry(const std::string& dir, char kind, const std::string& name, const std::string& previous) {
    const std::string path = dir + "/" + name;
    switch (kind % 5) {
        case 0: {
            // A name used twice keeps its first entry (O_EXCL), which may be a pipe: never wait on it.
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK, 0600);
            if (fd >= 0) {
                if (::write(fd, kBattlefield, sizeof kBattlefield - 1) != sizeof kBattlefield - 1)
                    std::abort();
                ::close(fd);
            }
            break;
        }
        case 1:
            ::mkdir(path.c_str(), 0700);
            break;
        case 2:
            ::mkfifo(path.c_str(), 0600);
            break;
        case 3:
            (void)::symlink(previous.c_str(), path.c_str());
            break;
        default:
            (void)::symlink("nowhere", path.c_str());
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string dir = fuzzing::scratch("maps");
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    if (::mkdir(dir.c_str(), 0700) != 0)
        std::abort();

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t lineEnd = text.find('\n');
    const std::string pattern(text.substr(0, std::min(lineEnd, text.size())));
    std::string previous = "none";
    int entries = 0;
    while (lineEnd != std::string_view::npos && lineEnd + 1 < text.size() && entries < 64) {
        const std::size_t start = lineEnd + 1;
        lineEnd = text.find('\n', start);
        std::string_view line =
            text.substr(start, lineEnd == std::string_view::npos ? text.npos : lineEnd - start);
        if (line.size() < 2 || line.size() > 256)
            continue;
        const std::string name(line.substr(1));
        if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos || name == "." ||
            name == "..") {
            continue;
        }
        makeEntry(dir, line[0], name, previous);
        previous = name;
        ++entries;
    }
    if (pattern.find('\0') != std::string::npos || pattern.find('/') != std::string::npos)
        return 0;

    const std::string full = dir + "/" + pattern;
    world::MapCycle cycle(full);
    std::vector<std::string> seen{cycle.firstMap()};
    for (int i = 0; i <= entries; ++i)
        seen.push_back(cycle.nextMap());
    const std::string line = world::mapListingLine(full);
    if (line.size() > world::kListingLineMaxLength)
        std::abort();

    world::Terrain terrain;
    world::OverlayList background, foreground;
    world::MapObjects objects;
    world::BattlefieldSettings settings;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ignored)) {
        const int result =
            world::loadBattlefield(entry.path().string(), terrain, background, foreground, objects, settings);
        const bool regular = entry.is_regular_file(ignored);
        if (regular != (result == world::kLoadOk))
            std::abort();  // only the battlefields load, and every one of them does
    }
    for (const std::string& name : seen) {
        if (name != "No maps in directory...." &&
            world::loadBattlefield(dir + "/" + name, terrain, background, foreground, objects, settings) !=
                world::kLoadOk) {
            std::abort();  // the cycle names only files that load
        }
    }
    return 0;
}
