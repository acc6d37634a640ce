#pragma once
// Undo and redo of every change to the map. The map is compared with the last settled copy at
// the end of each frame in which no mouse button is held; a difference becomes one step, so a
// whole drag, a held rotation or a held colour row is one step. Copies are plain records, the
// vertices of polygons by position in the vertex list.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "editor/EditorMap.h"

namespace editor {

struct Editor;

struct MapSnapshot {
    struct Vertex {
        float x, y;
        std::uint32_t colour;
        bool operator==(const Vertex&) const = default;
    };
    struct Polygon {
        int corner[3];
        int texture;
        bool grass;
        int state;
        bool operator==(const Polygon&) const = default;
    };
    struct Overlay {
        float x, y, rotation;
        int image;
        std::uint32_t colour;
        bool operator==(const Overlay&) const = default;
    };
    struct Point {
        float x, y;
        bool operator==(const Point&) const = default;
    };
    struct Zone {
        float x, y, strikeTimer;
        bool operator==(const Zone&) const = default;
    };

    std::vector<Vertex> vertices;
    std::vector<Polygon> polygons;
    std::vector<Overlay> background;
    std::vector<Overlay> foreground;
    std::vector<Point> flags;
    std::vector<Zone> zones;
    std::uint32_t backgroundColour = 0xFFFFFFFFu;
    int weatherType = 1;
    int alliedFlags = 1;
    int axisFlags = 1;
    std::string themeDirectory;

    bool operator==(const MapSnapshot&) const = default;
    std::size_t bytes() const;
};

// The map and the map-wide values as they are now.
MapSnapshot captureMap(const Editor& editor);
// Puts a copy back: the map's records are made anew, so every hover, selection and link slot is
// cleared; the panel shows the restored values and a changed theme directory is loaded.
void restoreMap(Editor& editor, const MapSnapshot& snapshot);
// What changed from `before` to `after`, in a few words ("vertex placed", "overlay rotated").
std::string describeChange(const MapSnapshot& before, const MapSnapshot& after);

class UndoHistory {
  public:
    // Room for the copies of all steps together; the oldest steps go first.
    static constexpr std::size_t kMemoryBound = 64u << 20;

    // Takes the map as it is as the settled state and forgets every step (start, New Map, Load Map).
    void reset(const Editor& editor);
    // Asks for reset() at the end of this frame, once the map has its new contents.
    void requestReset() { resetRequested_ = true; }
    // End of a frame: a settled change becomes one step and clears the redo steps.
    void settle(const Editor& editor, bool buttonsHeld);
    // One step back or forward; false when there is none. Logs what was undone or redone.
    bool undo(Editor& editor);
    bool redo(Editor& editor);

    std::size_t undoSteps() const { return undo_.size(); }
    std::size_t redoSteps() const { return redo_.size(); }

  private:
    struct Step {
        MapSnapshot map;
        std::string what;
    };
    void trim();

    MapSnapshot settled_;
    std::deque<Step> undo_;
    std::deque<Step> redo_;
    std::size_t bytes_ = 0;
    bool resetRequested_ = false;
};

}  // namespace editor
