/*
 * Routes mouse input on the tool panel to the hovered item. A left click first resets modes, then
 * acts as a tab, a view switch, a File command or a tool setting, checked in that order. Right
 * clicks and held buttons go to the settings.
 */
#include "editor/PanelInput.h"

namespace editor {

void commonReset(Editor& e) {
    e.state.clearLinkSlots();
    ToolPanel& p = e.panel;
    for (render::MenuItem* item :
         {p.linkVertices, p.selectPolygons, p.saveMap, p.loadMap, p.graphicsDirectory}) {
        if (item)
            item->switchedOn = false;
    }
    // The theme goes back to the committed directory.
    e.assets.theme.setDirectory(e.state.committedDirectory);
}

void selectTab(Editor& e, render::MenuItem* tab) {
    const int page = e.panel.tabPage(tab);
    e.panel.menu.setPage(page);
    for (render::MenuItem* t : e.panel.tabs)
        t->switchedOn = t == tab;
    // Each tab keeps only the selection of its own tool.
    EditorState& s = e.state;
    if (page != kPageVertices)
        s.selectedVertex = nullptr;
    if (page != kPagePolygons)
        s.selectedPolygon = nullptr;
    if (page != kPageOverlays)
        s.selectedOverlay = nullptr;
    if (page != kPageObjects) {
        s.selectedFlag = nullptr;
        s.selectedZone = nullptr;
    }
    // The View and File pages clear every selection, beyond the per-page drops above.
    if (page == kPageView || page == kPageFile)
        s.clearSelections();
}

void handlePanelInput(Editor& e) {
    render::MenuItem* item = e.state.hoverItem;
    // A hovered item takes no input while the cursor is outside the panel's area.
    if (!item || !e.panel.menu.contains(e.input.cursorX, e.input.cursorY))
        return;
    if (e.input.leftClicked) {
        commonReset(e);
        if (e.panel.tabPage(item) >= 0)
            selectTab(e, item);
        else if (e.panel.isViewSwitch(item))
            item->switchedOn = !item->switchedOn;
        else if (!runFileCommand(e, item))
            settingLeftClick(e, item);
    }
    if (e.input.rightClicked)
        settingRightClick(e, item);
    // Held buttons reach the setting on every frame they are down, the click frame included.
    if (e.input.leftButton)
        settingHeld(e, item, true);
    if (e.input.rightButton)
        settingHeld(e, item, false);
}

}  // namespace editor
