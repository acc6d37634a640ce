/*
 * Converts the live map to and from plain MapSnapshot records and keeps undo and redo stacks of
 * them. captureMap numbers vertices by their order in the terrain's list and stores polygon
 * corners as those numbers. restoreMap builds a fresh EditorMap in the same order so the numbers
 * resolve again, swaps it in and pushes the map-wide values to the state and panel. UndoHistory
 * keeps one settled snapshot: settle pushes the old settled copy as a step when the map differs,
 * and undo and redo trade it with a stored step. bytes_ sums the steps in both stacks for trim.
 */
#include "editor/History.h"

#include <cstring>
#include <memory>
#include <unordered_map>

#include "editor/Editor.h"

namespace editor {
namespace {

void captureOverlays(const world::OverlayList& list, std::vector<MapSnapshot::Overlay>& out) {
    for (const world::Overlay& o : list.nodes()) {
        // Deleted overlay nodes are left out, so a snapshot holds only live overlays.
        if (!o.deleted)
            out.push_back({o.x, o.y, o.rotation, o.imageSlot, o.colour});
    }
}

void restoreOverlays(const std::vector<MapSnapshot::Overlay>& from, world::OverlayList& list) {
    for (const MapSnapshot::Overlay& o : from)
        list.add(o.x, o.y, o.image, o.colour)->rotation = o.rotation;
}

// Looks only at lengths: the added text when the list grew, the removed text when it shrank, null
// when the lengths are equal.
template <class T>
const char* countChange(const std::vector<T>& before, const std::vector<T>& after, const char* added,
                        const char* removed) {
    if (after.size() > before.size())
        return added;
    if (after.size() < before.size())
        return removed;
    return nullptr;
}

const char* overlayChange(const std::vector<MapSnapshot::Overlay>& before,
                          const std::vector<MapSnapshot::Overlay>& after) {
    if (const char* c = countChange(before, after, "overlay placed", "overlay deleted"))
        return c;
    // With equal counts, the first differing index decides, and position is tested before
    // rotation, so a move that also rotated reads "overlay moved".
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i].x != after[i].x || before[i].y != after[i].y)
            return "overlay moved";
        if (before[i].rotation != after[i].rotation)
            return "overlay rotated";
    }
    // Any other difference, such as image or colour, reads "overlay changed".
    return before == after ? nullptr : "overlay changed";
}

}  // namespace

// An estimate: element sizes times counts plus the directory's characters, not the vectors'
// capacity.
std::size_t MapSnapshot::bytes() const {
    return sizeof(MapSnapshot) + vertices.size() * sizeof(Vertex) + polygons.size() * sizeof(Polygon) +
           (background.size() + foreground.size()) * sizeof(Overlay) + flags.size() * sizeof(Point) +
           zones.size() * sizeof(Zone) + themeDirectory.size();
}

MapSnapshot captureMap(const Editor& e) {
    MapSnapshot s;
    const EditorMap& map = *e.map;
    // Vertex address to its position in the snapshot, used to turn polygon corners into numbers.
    std::unordered_map<const world::TerrainVertex*, int> index;
    index.reserve(static_cast<std::size_t>(map.terrain.vertexCount()));
    for (const world::TerrainVertex& v : map.terrain.vertices()) {
        index.emplace(&v, static_cast<int>(s.vertices.size()));
        s.vertices.push_back({v.x, v.y, v.colour});
    }
    for (const world::TerrainPolygon& p : map.terrain.polygons()) {
        // index.at throws std::out_of_range if a corner is not in the terrain's vertex list.
        s.polygons.push_back({{index.at(p.vertex[0]), index.at(p.vertex[1]), index.at(p.vertex[2])},
                              p.textureSlot,
                              p.grass,
                              p.state});
    }
    captureOverlays(map.background, s.background);
    captureOverlays(map.foreground, s.foreground);
    for (const world::Flag& f : map.objects.flags())
        s.flags.push_back({f.x, f.y});
    for (const world::ArtilleryZone& z : map.objects.zones())
        s.zones.push_back({z.x, z.y, z.strikeTimer});
    s.backgroundColour = e.state.backgroundColour;
    s.weatherType = e.state.weatherType;
    s.alliedFlags = e.state.alliedFlags;
    s.axisFlags = e.state.axisFlags;
    s.themeDirectory = e.state.committedDirectory;
    return s;
}

void restoreMap(Editor& e, const MapSnapshot& s) {
    // The whole map is rebuilt off to the side; the live map changes only at replaceMap.
    auto fresh = std::make_unique<EditorMap>();
    std::vector<world::TerrainVertex*> vertices;
    vertices.reserve(s.vertices.size());
    for (const MapSnapshot::Vertex& v : s.vertices) {
        // The i-th vertex added is vertices[i], matching the corner numbers from captureMap.
        vertices.push_back(fresh->terrain.addVertex(v.x, v.y));
        vertices.back()->colour = v.colour;
    }
    for (const MapSnapshot::Polygon& p : s.polygons) {
        world::TerrainPolygon* polygon = fresh->terrain.addPolygon(
            vertices[static_cast<std::size_t>(p.corner[0])], vertices[static_cast<std::size_t>(p.corner[1])],
            vertices[static_cast<std::size_t>(p.corner[2])], p.texture);
        polygon->grass = p.grass;
        polygon->state = p.state;
    }
    restoreOverlays(s.background, fresh->background);
    restoreOverlays(s.foreground, fresh->foreground);
    for (const MapSnapshot::Point& f : s.flags)
        fresh->objects.addFlag(f.x, f.y);
    for (const MapSnapshot::Zone& z : s.zones)
        fresh->objects.addZone(z.x, z.y)->strikeTimer = z.strikeTimer;
    e.replaceMap(std::move(fresh));

    EditorState& st = e.state;
    st.backgroundColour = s.backgroundColour;
    // Splits the colour into channels: 0x00112233 gives red 17, green 34 and blue 51.
    st.backgroundRed = static_cast<float>((s.backgroundColour >> 16) & 0xFFu);
    st.backgroundGreen = static_cast<float>((s.backgroundColour >> 8) & 0xFFu);
    st.backgroundBlue = static_cast<float>(s.backgroundColour & 0xFFu);
    showBackgroundColour(e.panel, st.backgroundRed, st.backgroundGreen, st.backgroundBlue,
                         st.backgroundColour);
    st.weatherType = s.weatherType;
    showWeather(e.panel, st.weatherType);
    st.alliedFlags = s.alliedFlags;
    st.axisFlags = s.axisFlags;
    showFlagCounts(e.panel, st.alliedFlags, st.axisFlags);
    // The theme is reloaded only when the directory differs, not on every undo.
    if (st.committedDirectory != s.themeDirectory) {
        st.committedDirectory = s.themeDirectory;
        e.assets.theme.setDirectory(s.themeDirectory);
        e.assets.theme.loadGraphicsTheme();
    }
}

// Checks run in a fixed order and the first difference wins, so a new polygon made together with a
// new vertex reads "vertex placed".
std::string describeChange(const MapSnapshot& b, const MapSnapshot& a) {
    if (const char* c = countChange(b.vertices, a.vertices, "vertex placed", "vertex deleted"))
        return c;
    for (std::size_t i = 0; i < b.vertices.size(); ++i) {
        if (b.vertices[i].x != a.vertices[i].x || b.vertices[i].y != a.vertices[i].y)
            return "vertex moved";
        if (b.vertices[i].colour != a.vertices[i].colour)
            return "vertex recoloured";
    }
    if (const char* c = countChange(b.polygons, a.polygons, "polygon made", "polygon deleted"))
        return c;
    for (std::size_t i = 0; i < b.polygons.size(); ++i) {
        if (b.polygons[i].texture != a.polygons[i].texture)
            return "polygon retextured";
        if (!(b.polygons[i] == a.polygons[i]))
            return "polygon restated";
    }
    if (const char* c = overlayChange(b.background, a.background))
        return c;
    if (const char* c = overlayChange(b.foreground, a.foreground))
        return c;
    if (const char* c = countChange(b.flags, a.flags, "flag placed", "flag deleted"))
        return c;
    if (const char* c = countChange(b.zones, a.zones, "artillery zone placed", "artillery zone deleted"))
        return c;
    // Same counts but any differing record, a changed strike timer included, reads "object moved".
    if (b.flags != a.flags || b.zones != a.zones)
        return "object moved";
    if (b.backgroundColour != a.backgroundColour)
        return "background colour";
    if (b.weatherType != a.weatherType)
        return "weather";
    if (b.alliedFlags != a.alliedFlags || b.axisFlags != a.axisFlags)
        return "flag counts";
    if (b.themeDirectory != a.themeDirectory)
        return "theme directory";
    return "map change";
}

void UndoHistory::reset(const Editor& editor) {
    settled_ = captureMap(editor);
    undo_.clear();
    redo_.clear();
    // Both stacks are empty, so nothing is counted.
    bytes_ = 0;
    resetRequested_ = false;
}

void UndoHistory::settle(const Editor& editor, bool buttonsHeld) {
    // A pending reset takes the map as it now is, even with buttons held, and no step is made from
    // the change.
    if (resetRequested_) {
        reset(editor);
        return;
    }
    // While a button is held nothing is compared, so a whole drag collects into one step.
    if (buttonsHeld)
        return;
    MapSnapshot now = captureMap(editor);
    if (now == settled_)
        return;
    std::string what = describeChange(settled_, now);
    // The old settled copy becomes a stored step, so its size is counted before it is moved.
    bytes_ += settled_.bytes();
    undo_.push_back({std::move(settled_), std::move(what)});
    settled_ = std::move(now);
    // A new change ends the redo branch; its steps' sizes come off the total.
    for (const Step& s : redo_)
        bytes_ -= s.map.bytes();
    redo_.clear();
    trim();
}

bool UndoHistory::undo(Editor& editor) {
    if (undo_.empty())
        return false;
    Step step = std::move(undo_.back());
    undo_.pop_back();
    restoreMap(editor, step.map);
    editor.report("Undone: " + step.what);
    // The step's copy leaves the stacks and the old settled copy enters the redo stack, so the
    // total swaps one size for the other.
    bytes_ = bytes_ - step.map.bytes() + settled_.bytes();
    // The redo step keeps the same description, so redoing it reports the same words.
    redo_.push_back({std::move(settled_), step.what});
    settled_ = std::move(step.map);
    return true;
}

bool UndoHistory::redo(Editor& editor) {
    if (redo_.empty())
        return false;
    Step step = std::move(redo_.back());
    redo_.pop_back();
    restoreMap(editor, step.map);
    editor.report("Redone: " + step.what);
    bytes_ = bytes_ - step.map.bytes() + settled_.bytes();
    undo_.push_back({std::move(settled_), step.what});
    settled_ = std::move(step.map);
    return true;
}

// Drops the oldest undo steps until the total is within 64 MiB or no undo step is left; redo steps
// count toward the total but are never dropped here.
void UndoHistory::trim() {
    while (bytes_ > kMemoryBound && !undo_.empty()) {
        bytes_ -= undo_.front().map.bytes();
        undo_.pop_front();
    }
}

}  // namespace editor
