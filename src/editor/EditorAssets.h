#pragma once
// Every image and the font of the editor, and the graphics theme of the map being edited.
#include "app/GraphicsTheme.h"
#include "render/GraphicsDevice.h"
#include "render/Sprite.h"
#include "render/TextWriter.h"

namespace editor {

struct EditorAssets {
    render::Sprite cursor;
    render::Sprite grabCursor;
    render::Sprite vertex;
    render::Sprite selectedVertex;
    render::Sprite hoveredVertex;
    render::Sprite panel;
    render::Sprite item;
    render::Sprite flag;
    render::Sprite zone;
    render::Sprite background;
    // The theme's directory buffer is the editor's live graphics directory.
    app::GraphicsTheme theme;
    render::TextWriter font;  // "Arial" 8

    // Creates the device, then loads every image, the theme of the current directory and the
    // font. False only when the device cannot be created; the device is released then and no
    // slot keeps pointing at it. A missing file leaves its slot empty.
    bool load(render::GraphicsDevice& graphics);
    // Releases the font and every image, the theme included; the theme directory stays.
    void release();

  private:
    void untie();
};

}  // namespace editor
