#pragma once
// The keys beyond the panel: Ctrl+Z undo, Ctrl+Shift+Z and Ctrl+Y redo, Ctrl+S save in place,
// Ctrl+G the grid, F1 help, F5 play-test, F7 map check. Each acts once per press and none while
// a prompt is open.
#include <array>

#include "editor/Editor.h"
#include "render/GraphicsDevice.h"

namespace editor {

class Shortcuts {
  public:
    // After the prompts: acts on the keys pressed this frame.
    void run(Editor& editor);
    // The help overlay, over everything else, while it is shown.
    static void drawHelp(Editor& editor, render::GraphicsDevice& graphics);

  private:
    bool pressed(const Editor& editor, int key);
    void remember(const Editor& editor);

    static constexpr std::array<int, 7> kKeys = {
        'Z', 'Y', 'S', 'G', platform::vk::F1, platform::vk::F1 + 4, platform::vk::F1 + 6};
    std::array<bool, kKeys.size()> wasDown_ = {};
};

// Every control of the editor, as the help overlay lists them.
extern const char* const kHelpLines[];
extern const int kHelpLineCount;

}  // namespace editor
