#pragma once
// The .bfd battlefield file: one line of blank-separated decimal numbers ending in the name of
// the graphics theme directory. One reader and one writer serve the game and the editor.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace world {

class Terrain;
class OverlayList;
class MapObjects;

// The values a battlefield carries beside its lists.
struct BattlefieldSettings {
    std::uint32_t backgroundColour = 0xFFFFFFFFu;  // tint of the sky image
    int alliedFlags = 1;                           // flags each side owns at the start
    int axisFlags = 1;
    int weatherType = 1;  // 1 rain, 2 snow, anything else none
    std::string themeDirectory = "Graphics/default";
};

// The theme directory must fit a 256-byte buffer with its terminator.
constexpr std::size_t kThemeDirectoryMaxLength = 255;

// No battlefield comes near this size (the largest shipped one is a few kilobytes); a larger
// file is refused as broken before it is read.
constexpr std::uint64_t kMaxBattlefieldFileBytes = 8u << 20;

enum LoadResult : int {
    kLoadCannotOpen = 0,  // nothing was changed
    kLoadOk = 1,
    kLoadBroken = 2,  // every list is empty, the settings keep their previous values
};

// Empties and refills the lists; the settings are written only when the whole file was read.
// Polygons and overlays keep theme slot numbers, the lists' images are not touched.
// `bytes`, when given, receives the text that was read (empty when the file was too large).
int loadBattlefield(const std::string& fileName, Terrain& terrain, OverlayList& background,
                    OverlayList& foreground, MapObjects& objects, BattlefieldSettings& settings,
                    std::string* bytes = nullptr);
// The same from a file's text already in memory: kLoadOk or kLoadBroken.
int loadBattlefieldText(std::string_view text, Terrain& terrain, OverlayList& background,
                        OverlayList& foreground, MapObjects& objects, BattlefieldSettings& settings);

// Replaces the file whole or not at all (see platform::replaceFile: the old file's mode is kept,
// links are written through, the data is on the disk before the rename). A theme directory that
// would not read back the same (see themeDirectoryReadsBack) fails the save, as does any write
// error; a failed save leaves the previous file as it was.
bool saveBattlefield(const std::string& fileName, const Terrain& terrain, const OverlayList& background,
                     const OverlayList& foreground, const MapObjects& objects,
                     const BattlefieldSettings& settings);

// The text saveBattlefield writes, for a caller that stores it elsewhere; nullopt when the theme
// directory would not read back (see themeDirectoryReadsBack).
std::optional<std::string> battlefieldText(const Terrain& terrain, const OverlayList& background,
                                           const OverlayList& foreground, const MapObjects& objects,
                                           const BattlefieldSettings& settings);

// True for a theme directory the loader accepts: 1..255 characters, relative, no ".." part.
bool isSafeThemeDirectory(const std::string& directory);

// True for a theme directory that a saved file gives back unchanged: one the loader accepts,
// without blanks (the directory is one word) and not starting with a digit (it follows the
// weather digits with no blank between them).
bool themeDirectoryReadsBack(const std::string& directory);

}  // namespace world
