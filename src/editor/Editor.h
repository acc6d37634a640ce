#pragma once
// Everything one editor frame works on: the platform's input, the editor state, the map, the
// images, the tool panel and the message log. Owned by the editor program; the tools, the panel
// and the prompts each take it by reference.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/EditorAssets.h"
#include "editor/EditorMap.h"
#include "editor/EditorState.h"
#include "editor/Grid.h"
#include "editor/History.h"
#include "editor/MapFiles.h"
#include "editor/MessageLog.h"
#include "editor/PlayTest.h"
#include "editor/ToolPanel.h"
#include "input/InputDevices.h"
#include "input/KeyboardTextEntry.h"
#include "platform/Keyboard.h"
#include "platform/Window.h"

namespace editor {

struct Editor {
    Editor(int width, int height, input::InputDevices& mouse, const platform::Keyboard& keys,
           platform::Window& win)
        : screenWidth(width), screenHeight(height), input(mouse), keyboard(keys), window(win) {}

    int screenWidth;
    int screenHeight;
    input::InputDevices& input;
    const platform::Keyboard& keyboard;
    platform::Window& window;
    float elapsed = 0.0f;  // time units of this frame

    EditorState state;
    EditorAssets assets;
    std::unique_ptr<EditorMap> map = std::make_unique<EditorMap>();
    ToolPanel panel;
    MessageLog log;
    input::KeyboardTextEntry textEntry;

    // Beyond the panel: undo, the grid, the file Ctrl+S saves to, the help and the play-test.
    UndoHistory history;
    Grid grid;
    std::string mapFile;
    bool helpShown = false;
    // The map check's findings when there are more than the log shows at once; any key closes.
    std::vector<std::string> findings;
    PlayTest playTest;
    // Ctrl+O opens any battlefield from a list, Ctrl+P publishes into Maps/.
    MapFiles mapFiles;

    // A log message that restarts the log's aging.
    void report(std::string_view text) {
        log.addLine(text);
        state.logTimer = 0.0f;
    }
    // The cursor's world point.
    float worldX() const { return input.cursorX + state.cameraX; }
    float worldY() const { return input.cursorY + state.cameraY; }
    // Where the tools place and drag: the cursor's world point on the grid, when it is on.
    float pointX() const { return grid.snap(worldX()); }
    float pointY() const { return grid.snap(worldY()); }
    // Replaces the map; every reference into the old one is forgotten first.
    void replaceMap(std::unique_ptr<EditorMap> fresh) {
        state.forgetMap();
        map = std::move(fresh);
        map->wire(assets, screenWidth, screenHeight);
    }
};

}  // namespace editor
