#pragma once
// The tool panel in the top-right corner: six tabs over six pages of items. The items'
// `switchedOn` is the stored state of the tabs, the view switches, link and selection mode and
// the three prompts.
#include <array>

#include "render/Menu.h"
#include "render/Sprite.h"
#include "render/TextWriter.h"

namespace editor {

struct EditorAssets;

enum Page : int {
    kPageVertices = 0,
    kPagePolygons = 1,
    kPageView = 2,
    kPageFile = 3,
    kPageOverlays = 4,
    kPageObjects = 5,
};

// The panel's items, kept by the editor to tell which one was hit.
struct PanelItems {
    // Tabs in creation order: "Vertecies", "Polygons", "Objects", "Overlays", "View", "File".
    std::array<render::MenuItem*, 6> tabs = {};

    // Vertecies page.
    render::MenuItem* red = nullptr;
    render::MenuItem* green = nullptr;
    render::MenuItem* blue = nullptr;
    render::MenuItem* applyColour = nullptr;
    // Polygons page.
    render::MenuItem* linkVertices = nullptr;
    render::MenuItem* selectPolygons = nullptr;
    render::MenuItem* texture = nullptr;
    render::MenuItem* applyTexture = nullptr;
    render::MenuItem* grass = nullptr;
    render::MenuItem* applyGrass = nullptr;
    render::MenuItem* polygonState = nullptr;
    render::MenuItem* applyPolygonState = nullptr;
    // View page.
    render::MenuItem* viewVertices = nullptr;
    render::MenuItem* viewRendered = nullptr;
    render::MenuItem* viewWireframe = nullptr;
    render::MenuItem* viewBackOverlays = nullptr;
    render::MenuItem* viewFrontOverlays = nullptr;
    render::MenuItem* viewObjects = nullptr;
    render::MenuItem* viewBackground = nullptr;
    render::MenuItem* viewConsole = nullptr;
    // File page.
    render::MenuItem* newMap = nullptr;
    render::MenuItem* saveMap = nullptr;
    render::MenuItem* loadMap = nullptr;
    render::MenuItem* listMaps = nullptr;
    render::MenuItem* exit = nullptr;
    render::MenuItem* graphicsDirectory = nullptr;
    render::MenuItem* backgroundRed = nullptr;
    render::MenuItem* backgroundGreen = nullptr;
    render::MenuItem* backgroundBlue = nullptr;
    // Overlays page.
    render::MenuItem* image = nullptr;
    render::MenuItem* overlayPreview = nullptr;
    render::MenuItem* layer = nullptr;
    render::MenuItem* rotate = nullptr;
    render::MenuItem* weather = nullptr;
    // Objects page.
    render::MenuItem* object = nullptr;
    render::MenuItem* objectPreview = nullptr;
    render::MenuItem* alliedFlags = nullptr;
    render::MenuItem* axisFlags = nullptr;
};

struct ToolPanel : PanelItems {
    render::Menu menu;

    // Creates the panel and every item at its place with its initial label, and switches on
    // the first tab and the view switches that start on.
    void build(EditorAssets& assets, int screenWidth);
    // Frees every item and forgets them.
    void clear();

    // The page a tab shows; -1 for an item that is not a tab.
    int tabPage(const render::MenuItem* item) const;
    bool isViewSwitch(const render::MenuItem* item) const;

    bool linkMode() const { return linkVertices && linkVertices->switchedOn; }
    bool selectionMode() const { return selectPolygons && selectPolygons->switchedOn; }
    bool shown(const render::MenuItem* viewSwitch) const { return viewSwitch && viewSwitch->switchedOn; }
};

// Labels of the settings that show a value.
void showVertexColour(ToolPanel& panel, float red, float green, float blue);
void showBackgroundColour(ToolPanel& panel, float red, float green, float blue, std::uint32_t colour);
void showFlagCounts(ToolPanel& panel, int allied, int axis);
void showWeather(ToolPanel& panel, int weatherType);

}  // namespace editor
