#pragma once
// Finding battlefield files: the game's one-at-a-time cycle through the maps directory, the
// editor's one-line listing of its working directory and the editor's list of every battlefield
// it can open.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace world {

// The game's battlefield chooser: each call hands out the next file name, starting over after
// the last one. Names come in the file search's order (case-insensitive alphabetical).
class MapCycle {
  public:
    explicit MapCycle(std::string pattern = "Maps/*.bfd") : pattern_(std::move(pattern)) {}

    // Starts a new search; "No maps in directory...." when nothing matches.
    const std::string& firstMap();
    // The next name of the current search, or firstMap() once it is used up.
    const std::string& nextMap();

  private:
    std::string pattern_;
    std::vector<std::string> names_;
    std::size_t index_ = 0;
    std::string current_;
};

// A message-log line holds at most this many characters.
constexpr std::size_t kListingLineMaxLength = 255;

// The editor's listing: "'name'  " for every file matching the pattern, or
// "No files in directory". Names that do not fit the log line are left out and "..." marks
// the cut, so the line never exceeds kListingLineMaxLength.
std::string mapListingLine(const std::string& pattern = "*.bfd");

// Adds the listing of the working directory's battlefield files to a message log.
template <class Log>
void listMapFiles(Log& log) {
    log.addLine(mapListingLine().c_str());
}

// One battlefield file as the editor's Open list shows it.
struct BattlefieldFileInfo {
    std::string folder;       // as given to listBattlefields: "" for the working folder
    std::string name;         // the file name without ".bfd"
    std::string path;         // relative to the working folder
    long width = -1;          // the largest vertex x; -1 when the file does not read as a battlefield
    long long modified = -1;  // seconds since 1970; -1 when unknown
};

// Every "*.bfd" of each folder ("" for the working folder, else a folder name without the
// trailing '/'), folder by folder in the order given, each folder's files in the file search's
// order. Each file is read to tell its width.
std::vector<BattlefieldFileInfo> listBattlefields(const std::vector<std::string>& folders);

}  // namespace world
