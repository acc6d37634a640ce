#pragma once
// The shaded text box in the middle of the view that the help, the map check's findings and the
// Open and Publish overlays are drawn in.
#include <cstdint>
#include <string>
#include <vector>

#include "render/GraphicsDevice.h"

namespace editor {

struct Editor;

struct TextBox {
    std::vector<std::string> lines;
    float width = 460.0f;
    // Where the cells of a line after its first start, from the text's left edge; a line's cells
    // are separated by '\t'.
    std::vector<float> columns;
    int highlighted = -1;  // this line is drawn in the highlight colour
};

// One text line per row, 12 pixels apart, centred on the view.
void drawTextBox(Editor& editor, render::GraphicsDevice& graphics, const TextBox& box);
// Plain lines in the standard width.
inline void drawTextBox(Editor& editor, render::GraphicsDevice& graphics,
                        const std::vector<std::string>& lines) {
    TextBox box;
    box.lines = lines;
    drawTextBox(editor, graphics, box);
}

}  // namespace editor
