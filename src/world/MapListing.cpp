#include "world/MapListing.h"

#include "platform/FileSearch.h"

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
                line.resize(kListingLineMaxLength - kCutMark.size());
            }
            line += kCutMark;
            return line;
        }
        line += entry;
    }
    return line;
}

}  // namespace world
