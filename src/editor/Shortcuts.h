#pragma once
// The keys beyond the panel: Ctrl+Z undo, Ctrl+Shift+Z and Ctrl+Y redo, Ctrl+S save in place,
// Ctrl+G the grid, F1 help, F5 play-test (after the map check), F7 map check, and Ctrl+O open and
// Ctrl+P publish (see MapFiles). Each acts once per press and none while a prompt is open.
#include <array>

#include "editor/Editor.h"
#include "render/GraphicsDevice.h"

namespace editor {

class Shortcuts {
  public:
    // After the prompts: acts on the keys pressed this frame.
    void run(Editor& editor);
    // The help overlay, the map check's findings or the Open and Publish overlays, over
    // everything else, while shown.
    static void drawHelp(Editor& editor, render::GraphicsDevice& graphics);

  private:
    using KeySet = std::array<bool, 256>;
    // Runs the map check: its findings go to the log when they fit there beside the
    // `linesToFollow` lines about to be logged, else to the findings overlay.
    void showFindings(Editor& editor, int linesToFollow);
    // True while the findings are shown; a newly pressed key closes them.
    bool closeFindingsOnKey(Editor& editor);
    static KeySet keysDown(const Editor& editor);

    bool pressed(const Editor& editor, int key);
    void remember(const Editor& editor);

    static constexpr std::array<int, 7> kKeys = {
        'Z', 'Y', 'S', 'G', platform::vk::F1, platform::vk::F1 + 4, platform::vk::F1 + 6};
    std::array<bool, kKeys.size()> wasDown_ = {};
    KeySet keysAtOpen_ = {};
};

// Every control of the editor, as the help overlay lists them.
extern const char* const kHelpLines[];
extern const int kHelpLineCount;

}  // namespace editor
