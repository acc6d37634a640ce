/*
 * wire points the map's lists at the assets' theme slots and images and gives them the screen
 * size. clear empties them.
 */
#include "editor/EditorMap.h"

#include "editor/EditorAssets.h"

namespace editor {

// Pointers into assets are stored here, so each new map must be wired again.
void EditorMap::wire(EditorAssets& assets, int screenWidth, int screenHeight) {
    terrain.setImages(assets.theme.textures.data(), assets.theme.overlays.data());
    background.setImages(assets.theme.overlays.data());
    foreground.setImages(assets.theme.overlays.data());
    objects.flagImage = &assets.flag;
    objects.zoneImage = &assets.zone;
    terrain.viewWidth = screenWidth;
    terrain.viewHeight = screenHeight;
    for (world::OverlayList* list : {&background, &foreground}) {
        list->viewWidth = screenWidth;
        list->viewHeight = screenHeight;
    }
}

void EditorMap::clear() {
    terrain.clear();
    background.clear();
    foreground.clear();
    objects.clearFlags();
    objects.clearZones();
}

}  // namespace editor
