/*
 * Loads and frees the editor's images, the map's graphics theme and the font on one drawing
 * device. load creates the device and then ties each slot to it before loading its file. release
 * frees what was loaded. untie clears the device pointers, and it runs only when the device cannot
 * be created.
 */
#include "editor/EditorAssets.h"

namespace editor {
namespace {

// The device is set first so that every load below uses the device just created.
void loadInto(render::Sprite& sprite, platform::DrawDevice* device, const char* path, std::uint32_t key) {
    sprite.setDevice(device);
    sprite.load(path, key);
}

}  // namespace

bool EditorAssets::load(render::GraphicsDevice& graphics) {
    if (!graphics.create()) {
        // A failed reload after a reset frees the device while the frame runs on: nothing may
        // still live on it or point at it.
        release();
        untie();
        graphics.release();
        return false;
    }
    platform::DrawDevice* device = graphics.device();
    // Cursor, vertex, flag and zone images are loaded with the white key, while the panel, item
    // and background images use kKeyNone.
    loadInto(cursor, device, "Graphics/cursor.bmp", app::kKeyWhite);
    loadInto(grabCursor, device, "Graphics/cursor2.bmp", app::kKeyWhite);
    loadInto(vertex, device, "Graphics/vertex.bmp", app::kKeyWhite);
    loadInto(selectedVertex, device, "Graphics/vertex2.bmp", app::kKeyWhite);
    loadInto(hoveredVertex, device, "Graphics/vertex3.bmp", app::kKeyWhite);
    loadInto(panel, device, "Graphics/stone.bmp", app::kKeyNone);
    loadInto(item, device, "Graphics/stone2.bmp", app::kKeyNone);
    loadInto(flag, device, "Graphics/flag.bmp", app::kKeyWhite);
    loadInto(zone, device, "Graphics/bombzone.bmp", app::kKeyWhite);
    // The theme is tied to the device before it loads, following the same order as the sprites.
    theme.setDevice(device);
    theme.loadGraphicsTheme();
    loadInto(background, device, "Graphics/BACKGROUND1.bmp", app::kKeyNone);
    font.create("Arial", 8, device);
    return true;
}

// Device pointers stay set, so a later load can put new images in the same slots.
void EditorAssets::release() {
    font.release();
    for (render::Sprite* s : {&cursor, &grabCursor, &vertex, &selectedVertex, &hoveredVertex, &panel, &item,
                              &flag, &zone, &background})
        s->release();
    theme.release();
}

// Clears every device pointer, the theme's included, so no slot refers to a device that has been
// released.
void EditorAssets::untie() {
    for (render::Sprite* s : {&cursor, &grabCursor, &vertex, &selectedVertex, &hoveredVertex, &panel, &item,
                              &flag, &zone, &background})
        s->setDevice(nullptr);
    theme.setDevice(nullptr);
}

}  // namespace editor
