/*
 * Turns key presses outside the panel into editor actions once per frame. run first lets the map
 * file overlays, then the findings overlay, take the keyboard. Only otherwise does it check the
 * undo, redo, save, grid, help, play-test and map-check keys. A press is a key of kKeys that is
 * down now but was not in wasDown_, which remember fills on every path out of run. The findings
 * overlay keeps its own full-keyboard snapshot, keysAtOpen_, and drawHelp draws the overlays in
 * the same order of precedence.
 */
#include "editor/Shortcuts.h"

#include "editor/MapCheck.h"
#include "editor/PanelInput.h"
#include "editor/Prompts.h"
#include "editor/TextBox.h"

namespace editor {

namespace vk = platform::vk;

const char* const kHelpLines[] = {
    "Velmora Editor - controls (F1 closes)",
    "",
    "Left click: the tool of the page (Vertecies, Polygons, Overlays, Objects)",
    "Press the selected vertex or overlay again and drag to move it",
    "Delete: delete the selected vertex, polygon, overlay, flag or zone",
    "Right drag or arrow keys: scroll the view",
    "Shift: move the cursor at half speed",
    "Panel: left click chooses or applies, right click steps back,",
    "  hold a colour row with the left or right button to raise or lower it",
    "File page: New, Save, Load, List, Exit, Graphics Directory, background colour",
    "Prompts: type letters, Backspace, Enter accepts, Escape closes",
    "",
    "Ctrl+Z undo    Ctrl+Shift+Z or Ctrl+Y redo",
    "Ctrl+S save to the last saved or loaded map",
    "Ctrl+O open a battlefield of this folder or of Maps/ from a list",
    "Ctrl+P publish the map into Maps/, the game's skirmish list",
    "Ctrl+G grid: off, 8, 16, 32 pixels",
    "F5 play-test the map in the game    F7 check the map",
};
// Derived from the array, so a line added to kHelpLines is drawn without touching the count.
const int kHelpLineCount = static_cast<int>(sizeof kHelpLines / sizeof kHelpLines[0]);

bool Shortcuts::pressed(const Editor& e, int key) {
    // Only keys listed in kKeys can be detected as pressed, any other key gives false; wasDown_[i]
    // belongs to kKeys[i].
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (kKeys[i] == key)
            return e.keyboard.isDown(key) && !wasDown_[i];
    }
    return false;
}

void Shortcuts::remember(const Editor& e) {
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        wasDown_[i] = e.keyboard.isDown(kKeys[i]);
}

void Shortcuts::showFindings(Editor& e, int linesToFollow) {
    std::vector<std::string> lines =
        checkMap(*e.map, {e.state.alliedFlags, e.state.axisFlags}, e.screenWidth);
    if (lines.empty()) {
        e.report("Check: no problems found");
        return;
    }
    // A log line that pushes out another one unread would hide a finding.
    if (static_cast<int>(lines.size()) + linesToFollow <= MessageLog::kLines) {
        for (const std::string& line : lines)
            e.report(line);
        return;
    }
    e.findings = std::move(lines);
    // The keys held now, including the one that ran the check, are remembered so they cannot close
    // the overlay while still held.
    keysAtOpen_ = keysDown(e);
}

Shortcuts::KeySet Shortcuts::keysDown(const Editor& e) {
    KeySet down;
    // Key code 0 is skipped, so entries 1 to 255 are read.
    for (int key = 1; key < static_cast<int>(down.size()); ++key)
        down[static_cast<std::size_t>(key)] = e.keyboard.isDown(key);
    return down;
}

bool Shortcuts::closeFindingsOnKey(Editor& e) {
    if (e.findings.empty())
        return false;
    // Keys already held when the list opened (the F7 itself) close it only once pressed again.
    const KeySet now = keysDown(e);
    for (std::size_t key = 1; key < now.size(); ++key) {
        if (now[key] && !keysAtOpen_[key]) {
            e.findings.clear();
            break;
        }
    }
    // Keys released since the overlay opened drop out of the snapshot: a key held at open blocks
    // nothing once let go, and pressing it again then closes the list.
    for (std::size_t key = 1; key < now.size(); ++key)
        keysAtOpen_[key] = keysAtOpen_[key] && now[key];
    // True even in the frame the list closes, so the closing key does not also trigger a shortcut.
    return true;
}

void Shortcuts::run(Editor& e) {
    e.playTest.poll(e);
    const ToolPanel& p = e.panel;
    const bool promptOpen =
        p.saveMap && (p.saveMap->switchedOn || p.loadMap->switchedOn || p.graphicsDirectory->switchedOn);
    // While the Open list or a question of Publish is shown, it takes every key.
    if (e.mapFiles.run(e, promptOpen || !e.findings.empty())) {
        // Remembering keys even when an overlay took them means a key still held after it closes
        // does not count as a new press.
        remember(e);
        return;
    }
    // While the findings are shown, a key only closes them.
    if (closeFindingsOnKey(e)) {
        remember(e);
        return;
    }
    // A drag in progress is not undone from under the mouse.
    const bool buttonsHeld = e.input.leftButton != 0 || e.input.rightButton != 0;
    if (!promptOpen) {
        const bool ctrl = e.keyboard.isDown(vk::Control);
        const bool shift = e.keyboard.isDown(vk::Shift);
        // The else-if chain allows at most one Ctrl action per frame; the F1-based keys below are
        // checked independently of it.
        if (ctrl && pressed(e, 'Z') && !buttonsHeld) {
            const bool done = shift ? e.history.redo(e) : e.history.undo(e);
            if (!done)
                e.report(shift ? "Nothing to redo" : "Nothing to undo");
        } else if (ctrl && pressed(e, 'Y') && !buttonsHeld) {
            if (!e.history.redo(e))
                e.report("Nothing to redo");
        } else if (ctrl && pressed(e, 'S')) {
            // With no file saved or loaded yet, Ctrl+S opens the Save prompt instead, after
            // commonReset.
            if (e.mapFile.empty()) {
                commonReset(e);
                e.panel.saveMap->switchedOn = true;
                // The S still held must not be typed into the prompt.
                e.textEntry.latched = true;
            } else {
                saveInPlace(e, e.mapFile);
            }
        } else if (ctrl && pressed(e, 'G')) {
            e.grid.cycle();
            // A spacing of 0 means the grid is off.
            e.report(e.grid.spacing ? "Grid " + std::to_string(e.grid.spacing) + " px"
                                    : std::string("Grid off"));
        }
        if (pressed(e, vk::F1))
            e.helpShown = !e.helpShown;
        if (pressed(e, vk::F1 + 4)) {
            // A broken map costs a start of the game: say what is wrong, and start it anyway.
            showFindings(e, 1);
            e.playTest.start(e);
        }
        if (pressed(e, vk::F1 + 6))
            showFindings(e, 0);
    }
    remember(e);
}

void Shortcuts::drawHelp(Editor& e, render::GraphicsDevice& graphics) {
    e.mapFiles.draw(e, graphics);
    // The findings are drawn instead of the help while both are set, headed by a title with their
    // count and a blank line.
    if (!e.findings.empty()) {
        const std::string title =
            "Map check - " + std::to_string(e.findings.size()) + " findings (any key closes)";
        std::vector<std::string> lines = {title, ""};
        lines.insert(lines.end(), e.findings.begin(), e.findings.end());
        drawTextBox(e, graphics, lines);
    } else if (e.helpShown) {
        drawTextBox(e, graphics, std::vector<std::string>(kHelpLines, kHelpLines + kHelpLineCount));
    }
}

}  // namespace editor
