/*
 * Reads and writes battlefields as one text of blank-separated integers followed by a theme
 * directory name. loadBattlefield reads the file under a size limit and hands the bytes to
 * loadBattlefieldText, which empties the four containers and fills them through parseInto,
 * clearing them again if any token is missing or out of range. The layout is six counts, then the
 * vertices, the polygons that refer to them by 1-based index, the background and foreground
 * overlays, the flags, the zones and the settings. saveBattlefield writes the same layout through
 * formatBattlefield, but only for a theme directory that themeDirectoryReadsBack accepts.
 */
#include "world/BattlefieldFile.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/SafeFile.h"
#include "world/MapObjects.h"
#include "world/Numbers.h"
#include "world/Overlays.h"
#include "world/Terrain.h"

namespace world {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads the tokens of a battlefield from memory. A number ends at the first character that
// cannot continue it, which is how the weather digits and the theme name that follows them
// without a blank come apart.
class TokenReader {
  public:
    // The reader keeps only a view, so the text must outlive it; pos_ only moves forward.
    explicit TokenReader(std::string_view text) : text_(text) {}

    bool readInt(std::int32_t& out) {
        std::int64_t value = 0;
        // Accepts only values that fit int32; readInteger has already refused anything past 2^40.
        if (!readInteger(value) || value < INT32_MIN || value > INT32_MAX)
            return false;
        out = static_cast<std::int32_t>(value);
        return true;
    }

    // Colours are 32-bit values; a negative decimal wraps modulo 2^32 (-1 is white).
    bool readColour(std::uint32_t& out) {
        std::int64_t value = 0;
        // Accepts -4294967295..4294967295; the cast keeps the value modulo 2^32, so -4294967295
        // becomes 1.
        if (!readInteger(value) || value < -static_cast<std::int64_t>(UINT32_MAX) || value > UINT32_MAX) {
            return false;
        }
        out = static_cast<std::uint32_t>(value);
        return true;
    }

    // A count, never trusted for an allocation: records are only made as they are read.
    bool readCount(std::int32_t& out) { return readInt(out) && out >= 0; }

    // A word is the longest run of non-blank characters; with only blanks left, it fails.
    bool readWord(std::string& out) {
        skipBlanks();
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !isBlank(text_[pos_]))
            ++pos_;
        if (pos_ == start)
            return false;
        out.assign(text_.substr(start, pos_ - start));
        return true;
    }

  private:
    void skipBlanks() {
        while (pos_ < text_.size() && isBlank(text_[pos_]))
            ++pos_;
    }

    bool readInteger(std::int64_t& out) {
        skipBlanks();
        bool negative = false;
        // A lone '-' with no digits after it is refused below.
        if (pos_ < text_.size() && text_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        const std::size_t digitsStart = pos_;
        std::int64_t value = 0;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            value = value * 10 + (text_[pos_] - '0');
            // Checked after each digit, so the next multiply by 10 and add stays far inside int64.
            if (value > (std::int64_t{1} << 40))
                return false;  // far beyond any 32-bit value
            ++pos_;
        }
        if (pos_ == digitsStart)
            return false;
        out = negative ? -value : value;
        return true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// Fills the containers in file order and writes settings to out only after everything has parsed,
// so out is untouched on failure; the containers may be half-filled, and the caller clears them.
bool parseInto(std::string_view text, Terrain& terrain, OverlayList& background, OverlayList& foreground,
               MapObjects& objects, BattlefieldSettings& out) {
    TokenReader in(text);
    std::int32_t vertexCount, polygonCount, backCount, frontCount, flagCount, zoneCount;
    if (!in.readCount(vertexCount) || !in.readCount(polygonCount) || !in.readCount(backCount) ||
        !in.readCount(frontCount) || !in.readCount(flagCount) || !in.readCount(zoneCount)) {
        return false;
    }

    // Positions of the vertices read so far, for the 1-based references of the polygons.
    std::vector<TerrainVertex*> vertices;
    // vertices keeps each pointer addVertex returns, in file order, so reference n in a polygon is
    // vertices[n - 1].
    for (std::int32_t i = 0; i < vertexCount; ++i) {
        std::int32_t x, y;
        std::uint32_t colour;
        if (!in.readInt(x) || !in.readInt(y) || !in.readColour(colour))
            return false;
        TerrainVertex* v = terrain.addVertex(static_cast<float>(x), static_cast<float>(y));
        v->colour = colour;
        vertices.push_back(v);
    }

    for (std::int32_t i = 0; i < polygonCount; ++i) {
        std::int32_t ref[3], texture, grass, state;
        if (!in.readInt(ref[0]) || !in.readInt(ref[1]) || !in.readInt(ref[2]) || !in.readInt(texture) ||
            !in.readInt(grass) || !in.readInt(state)) {
            return false;
        }
        // The texture must name one of the kTerrainTextureSlots slots and grass must be exactly 0
        // or 1; state is stored unchecked.
        if (texture < 0 || texture >= kTerrainTextureSlots || (grass != 0 && grass != 1))
            return false;
        TerrainVertex* corner[3];
        for (int k = 0; k < 3; ++k) {
            // References are 1-based: with 4 vertices, 1..4 are valid and 0 or 5 fails the whole
            // file.
            if (ref[k] < 1 || ref[k] > static_cast<std::int32_t>(vertices.size()))
                return false;
            corner[k] = vertices[static_cast<std::size_t>(ref[k] - 1)];
        }
        TerrainPolygon* p = terrain.addPolygon(corner[0], corner[1], corner[2], texture);
        p->grass = grass == 1;
        p->state = state;
    }

    // Background first, then foreground, each with its own count from the header.
    for (OverlayList* list : {&background, &foreground}) {
        const std::int32_t count = list == &background ? backCount : frontCount;
        for (std::int32_t i = 0; i < count; ++i) {
            std::int32_t x, y, rotation, image;
            if (!in.readInt(x) || !in.readInt(y) || !in.readInt(rotation) || !in.readInt(image))
                return false;
            if (image < 0 || image >= kOverlayImageSlots)
                return false;
            // Every overlay gets the same fixed colour; the file holds none for it.
            Overlay* o = list->add(static_cast<float>(x), static_cast<float>(y), image, 0xFFFFFFFFu);
            o->rotation = static_cast<float>(rotation);
        }
    }

    for (std::int32_t i = 0; i < flagCount; ++i) {
        std::int32_t x, y;
        if (!in.readInt(x) || !in.readInt(y))
            return false;
        objects.addFlag(static_cast<float>(x), static_cast<float>(y));
    }
    for (std::int32_t i = 0; i < zoneCount; ++i) {
        std::int32_t x, y;
        if (!in.readInt(x) || !in.readInt(y))
            return false;
        objects.addZone(static_cast<float>(x), static_cast<float>(y));
    }

    // After the weather number the theme is read as a word; an unsafe directory fails the whole
    // load.
    BattlefieldSettings read;
    if (!in.readColour(read.backgroundColour) || !in.readInt(read.alliedFlags) ||
        !in.readInt(read.axisFlags) || !in.readInt(read.weatherType) || !in.readWord(read.themeDirectory) ||
        !isSafeThemeDirectory(read.themeDirectory)) {
        return false;
    }
    out = std::move(read);
    return true;
}

// Each number is followed by a blank unless blank is false, keeping tokens apart for readInteger.
void appendInt(std::string& text, long long value, bool blank = true) {
    char buffer[32];
    const int n = std::snprintf(buffer, sizeof buffer, blank ? "%lld " : "%lld", value);
    text.append(buffer, static_cast<std::size_t>(n));
}

std::string formatBattlefield(const Terrain& terrain, const OverlayList& background,
                              const OverlayList& foreground, const MapObjects& objects,
                              const BattlefieldSettings& settings) {
    std::string text;
    appendInt(text, terrain.vertexCount());
    appendInt(text, terrain.polygonCount());
    appendInt(text, background.count());
    appendInt(text, foreground.count());
    appendInt(text, objects.flagCount());
    appendInt(text, objects.zoneCount());

    // Maps each vertex's address to its 1-based position, the same numbering parseInto resolves.
    std::unordered_map<const TerrainVertex*, int> positions;
    int position = 1;
    for (const TerrainVertex& v : terrain.vertices()) {
        positions.emplace(&v, position++);
        appendInt(text, truncToInt(v.x));
        appendInt(text, truncToInt(v.y));
        // The colour goes out as a signed value, so white is written as -1; readColour's wrap
        // restores it.
        appendInt(text, static_cast<std::int32_t>(v.colour));
    }
    for (const TerrainPolygon& p : terrain.polygons()) {
        for (const TerrainVertex* v : p.vertex) {
            const auto it = positions.find(v);
            // A corner not found among the terrain's vertices is written as -1, which parseInto
            // refuses as a reference.
            appendInt(text, it == positions.end() ? -1 : it->second);
        }
        appendInt(text, p.textureSlot);
        appendInt(text, p.grass ? 1 : 0);
        appendInt(text, p.state);
    }
    for (const OverlayList* list : {&background, &foreground}) {
        for (const Overlay& o : list->nodes()) {
            appendInt(text, truncToInt(o.x));
            appendInt(text, truncToInt(o.y));
            appendInt(text, truncToInt(o.rotation));
            appendInt(text, o.imageSlot);
        }
    }
    for (const Flag& f : objects.flags()) {
        appendInt(text, truncToInt(f.x));
        appendInt(text, truncToInt(f.y));
    }
    for (const ArtilleryZone& z : objects.zones()) {
        appendInt(text, truncToInt(z.x));
        appendInt(text, truncToInt(z.y));
    }
    // Written unsigned, up to 4294967295, which readColour also accepts.
    appendInt(text, settings.backgroundColour);
    appendInt(text, settings.alliedFlags);
    appendInt(text, settings.axisFlags);
    // Weather 2 with theme snow comes out as 2snow; readInt stops at the s and readWord takes the
    // rest.
    appendInt(text, settings.weatherType, false);  // the theme name follows without a blank
    text += settings.themeDirectory;
    return text;
}

}  // namespace

bool isSafeThemeDirectory(const std::string& directory) {
    // kThemeDirectoryMaxLength bounds the name; a leading '/' would make it absolute.
    if (directory.empty() || directory.size() > kThemeDirectoryMaxLength)
        return false;
    if (directory.front() == '/')
        return false;
    std::size_t start = 0;
    // Walks each '/'-separated segment, including an empty last one after a trailing slash; a
    // segment exactly equal to .. fails, so a/../b is refused but a..b passes.
    while (start <= directory.size()) {
        std::size_t end = directory.find('/', start);
        if (end == std::string::npos)
            end = directory.size();
        if (directory.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

// Stricter than isSafeThemeDirectory: the name must also survive the round trip through
// formatBattlefield and parseInto.
bool themeDirectoryReadsBack(const std::string& directory) {
    if (!isSafeThemeDirectory(directory))
        return false;
    // The weather's digits run straight into the directory, and a blank would end it early.
    if (directory.front() >= '0' && directory.front() <= '9')
        return false;
    return std::none_of(directory.begin(), directory.end(), isBlank);
}

int loadBattlefield(const std::string& fileName, Terrain& terrain, OverlayList& background,
                    OverlayList& foreground, MapObjects& objects, BattlefieldSettings& settings,
                    std::string* bytes) {
    std::string text;
    const platform::ReadResult read = platform::readRegularFile(fileName, kMaxBattlefieldFileBytes, text);
    // Only open and read failures report kLoadCannotOpen; any other non-Ok result goes on as an
    // empty text and so reports kLoadBroken with the containers cleared.
    if (read == platform::ReadResult::CannotOpen || read == platform::ReadResult::ReadError)
        return kLoadCannotOpen;
    // Too large: broken, without a byte of it read.
    const int result = read == platform::ReadResult::Ok
                           ? loadBattlefieldText(text, terrain, background, foreground, objects, settings)
                           : loadBattlefieldText({}, terrain, background, foreground, objects, settings);
    // Moved out only after parsing, because loadBattlefieldText reads from text.
    if (bytes)
        *bytes = std::move(text);
    return result;
}

int loadBattlefieldText(std::string_view text, Terrain& terrain, OverlayList& background,
                        OverlayList& foreground, MapObjects& objects, BattlefieldSettings& settings) {
    // Cleared first because parseInto only appends; an empty or oversized text skips parsing and
    // fails.
    terrain.clear();
    background.clear();
    foreground.clear();
    objects.clear();
    if (!text.empty() && text.size() <= kMaxBattlefieldFileBytes &&
        parseInto(text, terrain, background, foreground, objects, settings))
        return kLoadOk;
    // A broken file leaves nothing half-read behind.
    terrain.clear();
    background.clear();
    foreground.clear();
    objects.clear();
    return kLoadBroken;
}

// Nothing is written when the theme directory would not read back.
bool saveBattlefield(const std::string& fileName, const Terrain& terrain, const OverlayList& background,
                     const OverlayList& foreground, const MapObjects& objects,
                     const BattlefieldSettings& settings) {
    const std::optional<std::string> text =
        battlefieldText(terrain, background, foreground, objects, settings);
    // False when the text cannot be made or replaceFile fails.
    return text && platform::replaceFile(fileName, *text);
}

std::optional<std::string> battlefieldText(const Terrain& terrain, const OverlayList& background,
                                           const OverlayList& foreground, const MapObjects& objects,
                                           const BattlefieldSettings& settings) {
    if (!themeDirectoryReadsBack(settings.themeDirectory))
        return std::nullopt;
    return formatBattlefield(terrain, background, foreground, objects, settings);
}

}  // namespace world
