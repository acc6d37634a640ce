/*
 * Finds battlefield files through the platform file search in three ways. MapCycle keeps one
 * search's names and an index into them. The listing line joins names into one capped message
 * line. listBattlefields loads each file into throwaway world lists to read its width. Every new
 * search sees the directory as it is at that moment.
 */
#include "world/MapListing.h"

#include "platform/FileSearch.h"
#include "world/BattlefieldFile.h"
#include "world/MapObjects.h"
#include "world/Overlays.h"
#include "world/Terrain.h"

namespace world {

const std::string& MapCycle::firstMap() {
    names_ = platform::findFiles(pattern_);
    index_ = 0;
    if (names_.empty()) {
        current_ = "No maps in directory....";
    } else {
        current_ = names_[0];
    }
    return current_;
}

const std::string& MapCycle::nextMap() {
    // Wrapping reruns the search instead of reusing names_. With three names, the call after index
    // 2 starts over at a fresh index 0.
    if (index_ + 1 < names_.size()) {
        current_ = names_[++index_];
        return current_;
    }
    return firstMap();
}

std::string mapListingLine(const std::string& pattern) {
    const std::vector<std::string> names = platform::findFiles(pattern);
    if (names.empty())
        return "No files in directory";
    static constexpr std::string_view kCutMark = "...";
    std::string line;
    for (const std::string& name : names) {
        const std::string entry = "'" + name + "'  ";
        if (line.size() + entry.size() > kListingLineMaxLength) {
            if (line.size() + kCutMark.size() > kListingLineMaxLength) {
                // Example: a 254-character line and a 10-character entry overflow, and 254 + 3
                // also overflows. The line is cut to 252 and the mark brings it to exactly 255,
                // which can cut a name in the middle.
                line.resize(kListingLineMaxLength - kCutMark.size());
            }
            line += kCutMark;
            return line;
        }
        line += entry;
    }
    return line;
}

std::vector<BattlefieldFileInfo> listBattlefields(const std::vector<std::string>& folders) {
    std::vector<BattlefieldFileInfo> out;
    for (const std::string& folder : folders) {
        const std::string prefix = folder.empty() ? std::string() : folder + "/";
        for (const std::string& file : platform::findFiles(prefix + "*.bfd")) {
            BattlefieldFileInfo info;
            info.folder = folder;
            info.name = file.substr(0, file.size() - 4);  // the pattern matched ".bfd" at the end
            info.path = prefix + file;
            info.modified = platform::modificationTime(info.path);
            Terrain terrain;
            OverlayList background, foreground;
            MapObjects objects;
            BattlefieldSettings settings;
            // Width stays -1 when the load is not kLoadOk. updateMaxX starts from 0, so a file
            // whose vertices all lie at negative x reports 0.
            if (loadBattlefield(info.path, terrain, background, foreground, objects, settings) == kLoadOk) {
                terrain.updateMaxX();
                info.width = static_cast<long>(terrain.maxX);
            }
            out.push_back(std::move(info));
        }
    }
    return out;
}

}  // namespace world
