#pragma once
// Everything one editor frame draws, back to front: background, overlays, objects, terrain,
// vertices, highlights, ruler, playable-area edges, panel, cursor, prompt and log.
#include "editor/Editor.h"
#include "render/GraphicsDevice.h"

namespace editor {

void drawEditorView(Editor& editor, render::GraphicsDevice& graphics);

}  // namespace editor
