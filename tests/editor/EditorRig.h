#pragma once
// A whole editor on the test platform (recording drawing device, scripted mouse and keyboard,
// settable clock), run in a scratch working directory.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/EditorProgram.h"
#include "platform/testing/RecordingDevice.h"
#include "platform/testing/ScriptedInput.h"
#include "support/ScratchDirectory.h"

namespace editor_test {

using namespace platform::testing;
namespace vk = platform::vk;

struct ScratchDirectory : testsupport::ScratchDirectory {
    ScratchDirectory() : testsupport::ScratchDirectory("velmora_editor_") {}
};

struct Rig {
    ScratchDirectory scratch;
    FakeWindow window;
    RecordingSystem graphics;
    ScriptedMouseSystem mice;
    ScriptedKeyboard keyboard;
    SettableClock clock;
    app::GameConfig config;
    std::unique_ptr<editor::EditorProgram> program;

    explicit Rig(int width = 800, int height = 600) {
        config.width = width;
        config.height = height;
        config.fullscreen = false;
        config.textureFilter = 1;
        program = std::make_unique<editor::EditorProgram>(
            config, editor::EditorServices{window, graphics, mice, keyboard, clock});
        std::string error;
        EXPECT_TRUE(program->start(error)) << error;
    }
    ~Rig() { program.reset(); }

    editor::Editor& ed() { return program->editor(); }
    editor::EditorState& state() { return program->state(); }
    editor::EditorMap& map() { return program->map(); }
    editor::ToolPanel& panel() { return program->panel(); }
    input::InputDevices& input() { return program->input(); }
    RecordingDevice& device() { return *graphics.lastDevice; }

    // One frame `ms` milliseconds after the last, with the mouse read this frame.
    void frame(std::uint32_t ms = 20) {
        if (graphics.lastDevice)
            graphics.lastDevice->clearLog();
        clock.now += ms;
        program->runEditorFrame();
    }
    // Mouse reads for the next frames: movement and the buttons held.
    void mouse(int dx, int dy, bool left = false, bool right = false) { mice.queue(dx, dy, left, right); }

    // Puts the cursor on a screen point (no movement), presses the left button for one frame and
    // lets it go in the next.
    void clickScreen(float x, float y, bool right = false) {
        input().cursorX = x;
        input().cursorY = y;
        mouse(0, 0, !right, right);
        frame();
        mouse(0, 0, false, false);
        frame();
    }
    // The same at a world point of the current view.
    void clickWorld(float wx, float wy) { clickScreen(wx - state().cameraX, wy - state().cameraY); }
    // Centre of a panel item.
    float itemX(const render::MenuItem* item) { return panel().menu.x + item->x + item->width / 2; }
    float itemY(const render::MenuItem* item) { return panel().menu.y + item->y + item->height / 2; }
    void clickItem(const render::MenuItem* item, bool right = false) {
        ASSERT_NE(item, nullptr);
        clickScreen(itemX(item), itemY(item), right);
    }
    // Holds a button on an item for `frames` frames of `ms` each, then lets it go.
    void holdItem(const render::MenuItem* item, int frames, bool right = false, std::uint32_t ms = 20) {
        input().cursorX = itemX(item);
        input().cursorY = itemY(item);
        for (int i = 0; i < frames; ++i) {
            mouse(0, 0, !right, right);
            frame(ms);
        }
        mouse(0, 0, false, false);
        frame(0);
    }
    void tab(int index) { clickItem(panel().tabs[static_cast<std::size_t>(index)]); }
    // Tabs in creation order.
    enum { kVertices = 0, kPolygons = 1, kObjects = 2, kOverlays = 3, kView = 4, kFile = 5 };

    // A key down for one frame, then up for one.
    void tap(int vk) {
        keyboard.press(vk);
        frame();
        keyboard.release(vk);
        frame();
    }
    void type(const std::string& text) {
        for (char c : text) {
            const bool upper = c >= 'A' && c <= 'Z';
            const int key = c == ' ' ? vk::Space : (upper ? c : c - 'a' + 'A');
            if (upper)
                keyboard.press(vk::Shift);
            tap(key);
            if (upper)
                keyboard.release(vk::Shift);
        }
    }

    std::vector<std::string> logLines() {
        std::vector<std::string> out;
        for (int i = 0; i < editor::MessageLog::kLines; ++i)
            out.push_back(program->log().line(i));
        return out;
    }
    // The newest line of the log.
    std::string lastLog() {
        auto lines = logLines();
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            if (!it->empty())
                return *it;
        }
        return {};
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& t : graphics.lastDevice->texts)
            out.push_back(t.text);
        return out;
    }
    // Draw calls of the last frame with the texture loaded from `path`.
    std::vector<DrawCall> drawsOf(const std::string& path) const {
        std::vector<DrawCall> out;
        for (const auto& d : graphics.lastDevice->draws) {
            auto* t = dynamic_cast<const FakeTexture*>(d.state.texture);
            if (t && t->path == path)
                out.push_back(d);
        }
        return out;
    }
};

}  // namespace editor_test
