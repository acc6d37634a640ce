#pragma once
// The text prompts in the middle of the screen: a map name to save or load, and the graphics
// directory of the theme.
#include <optional>
#include <string>

#include "editor/Editor.h"

namespace editor {

// Typing, Backspace, Enter and Escape in whichever prompt is open.
void handlePrompts(Editor& editor);
// The open prompt's caption and text.
void drawPrompts(const Editor& editor);

// Writes the map to `fileName` through the safe save; false when it could not be written.
bool writeMap(const Editor& editor, const std::string& fileName);
// The map as a file holds it; nullopt when it could not be saved (a theme directory that would
// not read back).
std::optional<std::string> mapText(const Editor& editor);
// Writes the map to `fileName` and logs the outcome; a written file becomes the one Ctrl+S saves
// to.
void saveMap(Editor& editor, const std::string& fileName);
// Reads `fileName` into a fresh map that replaces the edited one only when the whole file was
// read; logs the outcome and shows the map-wide values on the panel.
void loadMap(Editor& editor, const std::string& fileName);

}  // namespace editor
