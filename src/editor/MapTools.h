#pragma once
// The five map tools: what a click, a held button and the Delete key do in the map view.
// Each runs only while its tab or mode is current; runMapTools calls them in their fixed order.
#include "editor/Editor.h"

namespace editor {

// Vertex, link, polygon selection, overlay and object tool, in that order.
void runMapTools(Editor& editor);

void runVertexTool(Editor& editor);
void runLinkTool(Editor& editor);
void runPolygonSelectionTool(Editor& editor);
void runOverlayTool(Editor& editor);
void runObjectTool(Editor& editor);

}  // namespace editor
