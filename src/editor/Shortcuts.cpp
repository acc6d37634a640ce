#include "editor/Shortcuts.h"

#include "editor/MapCheck.h"
#include "editor/PanelInput.h"
#include "editor/Prompts.h"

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
    "Ctrl+G grid: off, 8, 16, 32 pixels",
    "F5 play-test the map in the game    F7 check the map",
};
const int kHelpLineCount = static_cast<int>(sizeof kHelpLines / sizeof kHelpLines[0]);

bool Shortcuts::pressed(const Editor& e, int key) {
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
    keysAtOpen_ = keysDown(e);
}

Shortcuts::KeySet Shortcuts::keysDown(const Editor& e) {
    KeySet down;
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
    for (std::size_t key = 1; key < now.size(); ++key)
        keysAtOpen_[key] = keysAtOpen_[key] && now[key];
    return true;
}

void Shortcuts::run(Editor& e) {
    e.playTest.poll(e);
    // While the findings are shown, a key only closes them.
    if (closeFindingsOnKey(e)) {
        remember(e);
        return;
    }
    const ToolPanel& p = e.panel;
    const bool promptOpen =
        p.saveMap && (p.saveMap->switchedOn || p.loadMap->switchedOn || p.graphicsDirectory->switchedOn);
    // A drag in progress is not undone from under the mouse.
    const bool buttonsHeld = e.input.leftButton != 0 || e.input.rightButton != 0;
    if (!promptOpen) {
        const bool ctrl = e.keyboard.isDown(vk::Control);
        const bool shift = e.keyboard.isDown(vk::Shift);
        if (ctrl && pressed(e, 'Z') && !buttonsHeld) {
            const bool done = shift ? e.history.redo(e) : e.history.undo(e);
            if (!done)
                e.report(shift ? "Nothing to redo" : "Nothing to undo");
        } else if (ctrl && pressed(e, 'Y') && !buttonsHeld) {
            if (!e.history.redo(e))
                e.report("Nothing to redo");
        } else if (ctrl && pressed(e, 'S')) {
            if (e.mapFile.empty()) {
                commonReset(e);
                e.panel.saveMap->switchedOn = true;
                // The S still held must not be typed into the prompt.
                e.textEntry.latched = true;
            } else {
                saveMap(e, e.mapFile);
            }
        } else if (ctrl && pressed(e, 'G')) {
            e.grid.cycle();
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

namespace {

// A shaded box in the middle of the view with one text line per row.
void drawTextBox(Editor& e, render::GraphicsDevice& graphics, const std::vector<std::string>& lines) {
    platform::DrawDevice* device = graphics.device();
    if (!device)
        return;
    const float w = 460.0f, h = 20.0f + 12.0f * static_cast<float>(lines.size());
    const float x = static_cast<float>(e.screenWidth / 2) - w / 2,
                y = static_cast<float>(e.screenHeight / 2) - h / 2;
    constexpr std::uint32_t kShade = 0xE0202020u;
    const platform::Vertex box[4] = {
        platform::screenVertex(x, y, kShade), platform::screenVertex(x + w, y, kShade),
        platform::screenVertex(x + w, y + h, kShade), platform::screenVertex(x, y + h, kShade)};
    device->setTexture(nullptr);
    device->draw(platform::Primitive::TriangleFan, 2, box);
    for (std::size_t i = 0; i < lines.size(); ++i)
        e.assets.font.draw(x + 12, y + 16 + 12 * static_cast<float>(i), 0xFFFFFFFFu, lines[i], false);
}

}  // namespace

void Shortcuts::drawHelp(Editor& e, render::GraphicsDevice& graphics) {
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
