#pragma once
// What the editor knows beside the map: the view, the tool settings, the map-wide values, the
// typed texts, what lies under the cursor and what the tools have selected. One instance, owned
// by the editor program for its whole run.
#include <array>
#include <cstdint>
#include <string>

#include "render/Menu.h"
#include "world/MapObjects.h"
#include "world/Overlays.h"
#include "world/Terrain.h"

namespace editor {

// A typed map name leaves room for ".bfd" in a 256-byte buffer.
constexpr std::size_t kMapNameMaxLength = 251;
// A graphics directory fills a 256-byte buffer.
constexpr std::size_t kDirectoryMaxLength = 255;
// The prefix the directory prompt never lets go.
constexpr std::size_t kDirectoryPrefixLength = 9;  // "Graphics/"

// Polygon states offered for new polygons (as the terrain stores them).
constexpr int kFakePolygon = world::kStateFake;
constexpr int kSolidPolygon = world::kStateSolid;
constexpr int kHollowPolygon = world::kStateHollow;

struct EditorState {
    float cameraX = -32.0f;
    float cameraY = 0.0f;  // set from the screen height at start-up

    float vertexRed = 255.0f;
    float vertexGreen = 255.0f;
    float vertexBlue = 255.0f;
    float backgroundRed = 255.0f;
    float backgroundGreen = 255.0f;
    float backgroundBlue = 255.0f;
    std::uint32_t backgroundColour = 0xFFFFFFFFu;

    int textureIndex = 0;
    bool grassOn = false;
    int polygonState = kSolidPolygon;
    int overlayImage = 1;
    bool foregroundLayer = false;
    int objectKind = 0;  // 0 flags, 1 artillery zones
    int alliedFlags = 1;
    int axisFlags = 1;
    int weatherType = 1;  // 1 rain, 2 snow

    // The live graphics directory is the theme's own buffer; this is its last accepted value.
    std::string committedDirectory = "Graphics/default";
    std::string promptText;

    render::MenuItem* hoverItem = nullptr;
    world::TerrainVertex* hoverVertex = nullptr;
    world::TerrainPolygon* hoverPolygon = nullptr;
    world::Overlay* hoverOverlay = nullptr;
    world::Flag* hoverFlag = nullptr;
    world::ArtilleryZone* hoverZone = nullptr;

    world::TerrainVertex* selectedVertex = nullptr;
    world::TerrainPolygon* selectedPolygon = nullptr;
    world::Overlay* selectedOverlay = nullptr;
    world::Flag* selectedFlag = nullptr;
    world::ArtilleryZone* selectedZone = nullptr;

    bool vertexDragArmed = false;
    bool overlayDragArmed = false;
    std::array<world::TerrainVertex*, 3> linkSlots = {nullptr, nullptr, nullptr};

    bool mapInteraction = false;
    float logTimer = -50.0f;
    bool backspaceLatch = false;

    void clearHovers() {
        hoverVertex = nullptr;
        hoverPolygon = nullptr;
        hoverOverlay = nullptr;
        hoverFlag = nullptr;
        hoverZone = nullptr;
    }
    void clearSelections() {
        selectedVertex = nullptr;
        selectedPolygon = nullptr;
        selectedOverlay = nullptr;
        selectedFlag = nullptr;
        selectedZone = nullptr;
    }
    void clearLinkSlots() { linkSlots = {nullptr, nullptr, nullptr}; }
    // Every reference into the map, for when the whole map is replaced or emptied.
    void forgetMap() {
        clearHovers();
        clearSelections();
        clearLinkSlots();
    }
};

// 0xFF000000 + r * 65536 + g * 256 + b, each component truncated toward zero.
inline std::uint32_t colourFrom(float r, float g, float b) {
    return 0xFF000000u + static_cast<std::uint32_t>(static_cast<int>(r)) * 65536u +
           static_cast<std::uint32_t>(static_cast<int>(g)) * 256u +
           static_cast<std::uint32_t>(static_cast<int>(b));
}

}  // namespace editor
