// The File page: new map, the save and load prompts, the map listing, exit and the graphics
// directory prompt.
#include "editor/PanelInput.h"
#include "world/MapListing.h"

namespace editor {

void newMap(Editor& e) {
    EditorState& s = e.state;
    e.map->clear();
    s.backgroundColour = 0xFFFFFFFFu;
    s.backgroundRed = s.backgroundGreen = s.backgroundBlue = 255.0f;
    showBackgroundColour(e.panel, 255.0f, 255.0f, 255.0f, 0xFFFFFFFFu);
    s.alliedFlags = 1;
    s.axisFlags = 1;
    showFlagCounts(e.panel, 1, 1);
    s.weatherType = 1;
    showWeather(e.panel, 1);
    // Nothing may keep pointing into the emptied lists.
    s.forgetMap();
    e.report("New map created");
    e.history.requestReset();
    e.mapFile.clear();
}

bool runFileCommand(Editor& e, render::MenuItem* item) {
    ToolPanel& p = e.panel;
    if (item == p.newMap) {
        newMap(e);
    } else if (item == p.saveMap || item == p.loadMap) {
        item->switchedOn = true;
    } else if (item == p.listMaps) {
        world::listMapFiles(e.log);
        e.state.logTimer = 0.0f;
    } else if (item == p.exit) {
        e.window.requestQuit();
    } else if (item == p.graphicsDirectory) {
        e.state.committedDirectory = e.assets.theme.directory();
        item->switchedOn = true;
    } else {
        return false;
    }
    return true;
}

}  // namespace editor
