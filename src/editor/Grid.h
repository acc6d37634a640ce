#pragma once
// The placement grid: off, 8, 16 or 32 pixels. New vertices, vertex drags, overlays and objects
// land on its points; it is drawn faintly under the map.
#include "platform/DrawDevice.h"

namespace editor {

struct Grid {
    int spacing = 0;  // 0: off

    // Off, 8, 16, 32, off, ...
    void cycle() { spacing = spacing == 0 ? 8 : (spacing >= 32 ? 0 : spacing * 2); }
    // The nearest grid line (a value halfway between goes to the larger), or the value itself when off.
    float snap(float value) const;
    // Faint lines over the screen for the camera, one draw call.
    void draw(platform::DrawDevice& device, float cameraX, float cameraY, int width, int height) const;
};

}  // namespace editor
