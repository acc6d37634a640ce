#pragma once
// The battlefield being edited: the same world lists the game loads. Held behind a pointer by
// the editor so that a map read from a file can take the place of the old one in one step.
#include "world/MapObjects.h"
#include "world/Overlays.h"
#include "world/Terrain.h"

namespace editor {

struct EditorAssets;

struct EditorMap {
    world::Terrain terrain;
    world::OverlayList background;
    world::OverlayList foreground;
    world::MapObjects objects;

    // Ties the lists to the theme's slots and the editor's images and gives them the screen
    // size they cull with.
    void wire(EditorAssets& assets, int screenWidth, int screenHeight);
    // Empties every list: vertices, then polygons, then both overlay layers, then flags and zones.
    void clear();
};

}  // namespace editor
