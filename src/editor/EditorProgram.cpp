#include "editor/EditorProgram.h"

#include <cmath>

#include "app/DeviceCheck.h"
#include "editor/EditorView.h"
#include "editor/MapTools.h"
#include "editor/PanelInput.h"
#include "editor/Prompts.h"

namespace editor {

EditorProgram::EditorProgram(const app::GameConfig& config, EditorServices services)
    : config_(config),
      platform_(services),
      graphics_(services.graphics),
      input_(services.mice),
      editor_(config.width, config.height, input_, services.keyboard, services.window) {}

EditorProgram::~EditorProgram() {
    shutdown();
}

bool EditorProgram::start(std::string& error) {
    graphics_.setup(platform_.window, config_.fullscreen, config_.width, config_.height);
    graphics_.textureFilter = static_cast<platform::Filter>(config_.textureFilter);
    if (!editor_.assets.load(graphics_)) {
        error = "cannot create the drawing device";
        return false;
    }
    editor_.map->wire(editor_.assets, config_.width, config_.height);
    editor_.panel.build(editor_.assets, config_.width);
    // Unlike the game, the mouse is set up once: a device reset leaves it alone.
    input_.init(platform_.window);
    input_.setSensitivity(2.0f);
    timer_.start(20.0f, platform_.clock);
    editor_.state.cameraX = -32.0f;
    editor_.state.cameraY = static_cast<float>(32 - config_.height);
    editor_.log.setFont(&editor_.assets.font);
    editor_.log.addLine("Velmora Map Editor 1.0");
    editor_.log.addLine(kMakersNotice);
    editor_.state.logTimer = -50.0f;
    editor_.state.clearLinkSlots();
    editor_.history.reset(editor_);
    started_ = true;
    return true;
}

void EditorProgram::run() {
    while (platform_.window.pumpEvents())
        runEditorFrame();
}

void EditorProgram::shutdown() {
    if (!started_)
        return;
    started_ = false;
    editor_.panel.clear();
    editor_.state.forgetMap();
    editor_.map->clear();
    editor_.assets.release();
    input_.release();
    graphics_.release();
}

void EditorProgram::findHovers() {
    EditorState& s = editor_.state;
    EditorMap& map = *editor_.map;
    const float x = editor_.worldX();
    const float y = editor_.worldY();
    s.hoverItem = editor_.panel.menu.hitTest(input_.cursorX, input_.cursorY);
    s.hoverVertex = map.terrain.findVertexNear(x, y, 10.0f);
    s.hoverPolygon = map.terrain.findAnyPolygonAt(x, y);
    s.hoverOverlay = map.foreground.findAt(x, y);
    if (!s.hoverOverlay)
        s.hoverOverlay = map.background.findAt(x, y);
    s.hoverFlag = map.objects.findFlagAt(x, y);
    s.hoverZone = map.objects.findZoneAt(x, y);
    // A zone under the cursor hides a flag under it.
    if (s.hoverZone)
        s.hoverFlag = nullptr;
}

// The cursor stays on the screen and inside the playable area x >= 0, y <= 0.
void EditorProgram::clampCursor() {
    float& cx = input_.cursorX;
    float& cy = input_.cursorY;
    const float w = static_cast<float>(config_.width);
    const float h = static_cast<float>(config_.height);
    cx = cx < 0.0f ? 0.0f : (cx > w ? w : cx);
    cy = cy < 0.0f ? 0.0f : (cy > h ? h : cy);
    if (editor_.worldX() < 0.0f)
        cx = -editor_.state.cameraX;
    if (editor_.worldY() > 0.0f)
        cy = -editor_.state.cameraY;
}

void EditorProgram::panelCaptureAndPanning() {
    EditorState& s = editor_.state;
    if (editor_.panel.menu.contains(input_.cursorX, input_.cursorY)) {
        s.mapInteraction = false;
        input_.leftClicked = 0;
    } else if (input_.rightButton) {
        // The view follows the mouse while the cursor stays where it was.
        s.cameraX += input_.moveX;
        s.cameraY += input_.moveY;
        input_.cursorX -= input_.moveX;
        input_.cursorY -= input_.moveY;
    }
}

void EditorProgram::scrollWithKeys() {
    EditorState& s = editor_.state;
    const float step = 10.0f * editor_.elapsed;
    const platform::Keyboard& keys = platform_.keyboard;
    if (keys.isDown(platform::vk::Left))
        s.cameraX -= step;
    if (keys.isDown(platform::vk::Right))
        s.cameraX += step;
    if (keys.isDown(platform::vk::Up))
        s.cameraY -= step;
    if (keys.isDown(platform::vk::Down))
        s.cameraY += step;
}

void EditorProgram::runEditorFrame() {
    const auto release = [this] { editor_.assets.release(); };
    // The reload takes the theme from the directory as it stands, even mid-edit.
    const auto reload = [this] { return editor_.assets.load(graphics_); };
    if (!app::checkDevice(graphics_, platform_.window, timer_, platform_.clock, release, reload))
        return;

    timer_.update();
    editor_.elapsed = timer_.elapsed;
    EditorState& s = editor_.state;

    input_.poll();
    if (platform_.keyboard.isDown(platform::vk::Shift)) {
        // Half speed for precise placement.
        input_.cursorX -= input_.moveX / 2;
        input_.cursorY -= input_.moveY / 2;
    }

    s.logTimer += editor_.elapsed;
    if (s.logTimer > 300.0f) {
        // After a long stall: the five lines are gone either way, and subtracting 50 at a time
        // would never end once the timer is too large for 50 to change it.
        for (int i = 0; i < MessageLog::kLines; ++i)
            editor_.log.dropOldest();
        const float rest = std::fmod(s.logTimer, 50.0f);
        s.logTimer = rest == 0.0f ? 50.0f : rest;
    }
    while (s.logTimer > 50.0f) {
        editor_.log.dropOldest();
        s.logTimer -= 50.0f;
    }

    findHovers();
    s.mapInteraction = true;
    clampCursor();
    // The Open and Publish overlays take the keys and leave the map and the panel alone.
    const bool overlay = editor_.mapFiles.shown();
    if (!overlay)
        handlePanelInput(editor_);
    panelCaptureAndPanning();
    if (!overlay) {
        runMapTools(editor_);
        scrollWithKeys();
    }
    handlePrompts(editor_);
    shortcuts_.run(editor_);
    // A change made this frame becomes one undo step once no button is held.
    editor_.history.settle(editor_, input_.leftButton != 0 || input_.rightButton != 0);

    drawEditorView(editor_, graphics_);
    Shortcuts::drawHelp(editor_, graphics_);
    graphics_.endScene();
    graphics_.present();
}

}  // namespace editor
