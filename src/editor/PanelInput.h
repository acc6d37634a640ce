#pragma once
// How the mouse reaches the tool panel: clicks, right clicks and held buttons on the item under
// the cursor, with the reset every left click on the panel performs first.
#include "editor/Editor.h"

namespace editor {

// Clicks and held buttons on the hovered item, while the cursor is inside the panel.
void handlePanelInput(Editor& editor);

// Link and selection mode off, every prompt closed, the link slots emptied and an unfinished
// directory edit dropped.
void commonReset(Editor& editor);

// A tab: its page, only it switched on, the other tools' selections dropped.
void selectTab(Editor& editor, render::MenuItem* tab);

// The tool settings of the pages (ToolSettings.cpp).
void settingLeftClick(Editor& editor, render::MenuItem* item);
void settingRightClick(Editor& editor, render::MenuItem* item);
void settingHeld(Editor& editor, render::MenuItem* item, bool leftButton);

// The File page's commands (FileCommands.cpp); false when the item is not one of them.
bool runFileCommand(Editor& editor, render::MenuItem* item);
// Empties the map and puts the map-wide values back to those of a new map.
void newMap(Editor& editor);

}  // namespace editor
