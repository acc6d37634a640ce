/*
 * Builds the editor's tool panel into a render::Menu and keeps a pointer to each created item in
 * the PanelItems fields, so input code can compare the hit item against them. build must run
 * before the other members are used. clear frees the items and nulls every pointer, after which
 * the show functions skip the missing items. tabPage maps a tab item to its page through
 * kTabPages, because the tabs are created in an order unlike the Page numbers. The show functions
 * rewrite the labels and fills of the value items from numbers the caller passes.
 */
#include "editor/ToolPanel.h"

#include <cstdio>

#include "editor/EditorAssets.h"
#include "editor/EditorState.h"

namespace editor {
namespace {

constexpr std::uint32_t kFill = 0xFFFFFFFFu;
constexpr std::uint32_t kHotFill = 0xFFFF4040u;
constexpr std::uint32_t kOutline = 0x80808080u;
constexpr std::uint32_t kHotOutline = 0xFF800000u;
constexpr std::uint32_t kPreviewFill = 0xFF404040u;

// The pages the tabs show, in the tabs' creation order.
constexpr int kTabPages[6] = {kPageVertices, kPagePolygons, kPageObjects,
                              kPageOverlays, kPageView,     kPageFile};

// Adds items to one menu with shared assets; every item uses the editor font, and the created item
// is returned so its outlines and switches can be set.
struct Builder {
    render::Menu& menu;
    EditorAssets& assets;

    render::MenuItem* add(float x, float y, float w, float h, int page, const render::Sprite* image,
                          std::uint32_t fill, std::uint32_t hotFill, std::uint32_t outline,
                          std::uint32_t hotOutline, const char* label) {
        render::MenuItem* item = menu.addItem(x, y, w, h, 0, page, image, &assets.font, fill, hotFill, label);
        item->normalOutline = outline;
        item->hotOutline = hotOutline;
        return item;
    }
    render::MenuItem* tab(float x, float y, const char* label) {
        // Tabs are 64 by 15 and carry page -1 instead of a page number.
        return add(x, y, 64, 15, -1, &assets.item, kFill, kHotFill, kOutline, kHotOutline, label);
    }
    // Page items share x 10 and width 130; the rows in build mostly step by 17, a 15-pixel item
    // plus a 2-pixel gap.
    render::MenuItem* item(int page, float y, const char* label, const render::Sprite* image = nullptr) {
        return add(10, y, 130, 15, page, image ? image : &assets.item, kFill, kHotFill, kOutline, kHotOutline,
                   label);
    }
    render::MenuItem* preview(int page) {
        // Normal and hot fills and outlines are equal, so the preview looks the same either way;
        // its label is a single blank.
        return add(10, 104, 130, 64, page, &assets.item, kPreviewFill, kPreviewFill, kOutline, kOutline, " ");
    }
};

void setLabel(render::MenuItem* item, const char* format, int value) {
    if (!item)
        return;
    // snprintf truncates a label longer than the item's capacity instead of writing past the
    // buffer.
    char text[render::MenuItem::kLabelCapacity];
    std::snprintf(text, sizeof text, format, value);
    item->setLabel(text);
}

}  // namespace

void ToolPanel::build(EditorAssets& assets, int screenWidth) {
    // The 150-wide menu starts 170 from the right edge, leaving a 20-pixel margin.
    menu.setPosition(static_cast<float>(screenWidth - 170), 50);
    menu.setSize(150, 250);
    menu.setBodyImage(&assets.panel);
    menu.setColours(0xFFFFFFFFu, 0x80FFFFFFu);
    menu.visible = true;
    menu.setPage(kPageVertices);

    Builder b{menu, assets};
    red = b.item(kPageVertices, 87, "Red 255");
    green = b.item(kPageVertices, 104, "Green 255");
    blue = b.item(kPageVertices, 121, "Blue 255");
    applyColour = b.item(kPageVertices, 138, "Apply Color");

    linkVertices = b.item(kPagePolygons, 87, "Link Vertecies");
    selectPolygons = b.item(kPagePolygons, 104, "Select Polygons");
    // The texture item starts out showing texture 0 of the theme.
    texture = b.item(kPagePolygons, 129, "Texture", &assets.theme.textures[0]);
    applyTexture = b.item(kPagePolygons, 146, "Apply Texture");
    grass = b.item(kPagePolygons, 171, "Grass Off");
    applyGrass = b.item(kPagePolygons, 188, "Apply Grass State");
    polygonState = b.item(kPagePolygons, 208, "Solid Polygon");
    applyPolygonState = b.item(kPagePolygons, 225, "Apply Polygon State");

    viewVertices = b.item(kPageView, 87, "View Vertecies");
    viewRendered = b.item(kPageView, 104, "View Rendered Polygons");
    viewWireframe = b.item(kPageView, 121, "View Wireframe Polygons");
    viewBackOverlays = b.item(kPageView, 138, "View Backgrnd Overlays");
    viewFrontOverlays = b.item(kPageView, 155, "View Forgrnd Overlays");
    viewObjects = b.item(kPageView, 172, "View Objects");
    viewBackground = b.item(kPageView, 189, "View Background");
    viewConsole = b.item(kPageView, 226, "View Console");

    newMap = b.item(kPageFile, 87, "New Map");
    saveMap = b.item(kPageFile, 104, "Save Map");
    loadMap = b.item(kPageFile, 121, "Load Map");
    listMaps = b.item(kPageFile, 138, "List Map Files");
    exit = b.item(kPageFile, 155, "Exit");
    graphicsDirectory = b.item(kPageFile, 175, "Graphics Directory");
    backgroundRed = b.item(kPageFile, 192, "Background Red 255");
    backgroundGreen = b.item(kPageFile, 209, "Background Green 255");
    backgroundBlue = b.item(kPageFile, 226, "Background Blue 255");

    image = b.item(kPageOverlays, 87, "Image");
    overlayPreview = b.preview(kPageOverlays);
    layer = b.item(kPageOverlays, 169, "Background Overlay");
    rotate = b.item(kPageOverlays, 186, "Rotate Overlay");
    weather = b.item(kPageOverlays, 223, "Weather Rain");

    object = b.item(kPageObjects, 87, "Object");
    objectPreview = b.preview(kPageObjects);
    alliedFlags = b.item(kPageObjects, 188, "Allied Flags 1");
    axisFlags = b.item(kPageObjects, 205, "Axis Flags 1");

    // The tabs come last, so they win the hit test wherever they overlap a page item.
    tabs[0] = b.tab(10, 25, "Vertecies");
    tabs[1] = b.tab(76, 25, "Polygons");
    tabs[2] = b.tab(10, 42, "Objects");
    tabs[3] = b.tab(76, 42, "Overlays");
    tabs[4] = b.tab(10, 59, "View");
    tabs[5] = b.tab(76, 59, "File");

    // Only the first tab starts on, together with every view switch but viewBackground, which is
    // set off explicitly.
    tabs[0]->switchedOn = true;
    for (render::MenuItem* on : {viewVertices, viewRendered, viewWireframe, viewBackOverlays,
                                 viewFrontOverlays, viewObjects, viewConsole})
        on->switchedOn = true;
    viewBackground->switchedOn = false;
}

void ToolPanel::clear() {
    menu.clearItems();
    // Resetting the base struct nulls every item pointer, so code that checks saveMap sees the
    // panel as gone instead of reaching freed items.
    static_cast<PanelItems&>(*this) = PanelItems{};
}

int ToolPanel::tabPage(const render::MenuItem* item) const {
    // A null item never matches, even an unset tab slot.
    for (int i = 0; i < 6; ++i) {
        if (item && tabs[static_cast<std::size_t>(i)] == item)
            return kTabPages[i];
    }
    return -1;
}

bool ToolPanel::isViewSwitch(const render::MenuItem* item) const {
    if (!item)
        return false;
    // The eight View page items; a new view switch must be listed here as well as in build.
    for (const render::MenuItem* v : {viewVertices, viewRendered, viewWireframe, viewBackOverlays,
                                      viewFrontOverlays, viewObjects, viewBackground, viewConsole}) {
        if (v == item)
            return true;
    }
    return false;
}

void showVertexColour(ToolPanel& panel, float red, float green, float blue) {
    // All three rows take the mixed colour as their fill, so each shows the colour being built.
    const std::uint32_t colour = colourFrom(red, green, blue);
    for (render::MenuItem* item : {panel.red, panel.green, panel.blue}) {
        if (item)
            item->normalFill = colour;
    }
    // Labels truncate: a component of 127.9 shows as 127.
    setLabel(panel.red, "Red %d", static_cast<int>(red));
    setLabel(panel.green, "Green %d", static_cast<int>(green));
    setLabel(panel.blue, "Blue %d", static_cast<int>(blue));
}

void showBackgroundColour(ToolPanel& panel, float red, float green, float blue, std::uint32_t colour) {
    // The fill comes from the caller, not from the components, so loadMap can pass its colour with
    // the top byte forced to 0xFF.
    for (render::MenuItem* item : {panel.backgroundRed, panel.backgroundGreen, panel.backgroundBlue}) {
        if (item)
            item->normalFill = colour;
    }
    setLabel(panel.backgroundRed, "Background Red %d", static_cast<int>(red));
    setLabel(panel.backgroundGreen, "Background Green %d", static_cast<int>(green));
    setLabel(panel.backgroundBlue, "Background Blue %d", static_cast<int>(blue));
}

void showFlagCounts(ToolPanel& panel, int allied, int axis) {
    setLabel(panel.alliedFlags, "Allied Flags %d", allied);
    setLabel(panel.axisFlags, "Axis Flags %d", axis);
}

void showWeather(ToolPanel& panel, int weatherType) {
    if (panel.weather)
        panel.weather->setLabel(weatherType == 1 ? "Weather Rain" : "Weather Snow");
}

}  // namespace editor
