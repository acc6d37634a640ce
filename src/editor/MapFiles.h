#pragma once
// Beside the Save Map and Load Map prompts, which stay in the working folder: Ctrl+O opens any
// battlefield of the working folder or of Maps/ from a list, and Ctrl+P publishes the map into
// Maps/, where the game's skirmish list finds it. Each shows an overlay that takes the keys
// while it is open. Saving never writes through a link in Maps/ into installed data.
#include <array>
#include <string>
#include <vector>

#include "platform/Keyboard.h"
#include "render/GraphicsDevice.h"
#include "world/MapListing.h"

namespace editor {

struct Editor;

// The folder the game's skirmish list reads.
inline constexpr const char* kMapsFolder = "Maps";

// Saves the map to `fileName` as Ctrl+S does. A symbolic link in Maps/ (a shipped battlefield
// in the per-user folder) is replaced by a file of the maker's own, which the game then uses in
// place of the shipped one, and the log says so; the shipped file is never written. Anything
// else is saved by saveMap.
void saveInPlace(Editor& editor, const std::string& fileName);

class MapFiles {
  public:
    enum class Mode { Closed, Open, PublishName, Replace };

    // Once a frame after the prompts. While nothing is shown: Ctrl+O and Ctrl+P, unless
    // `blocked` (a prompt or another overlay is open). While an overlay is shown: its keys. True
    // when an overlay was or is shown this frame: then no other shortcut acts.
    bool run(Editor& editor, bool blocked);
    bool shown() const { return mode_ != Mode::Closed; }
    Mode mode() const { return mode_; }

    // Opens the list of every battlefield (Ctrl+O).
    void openList(Editor& editor);
    // Publishes the map under the name last saved or loaded, asking for a name when there is
    // none and for leave when Maps/ already has that name (Ctrl+P).
    void publish(Editor& editor);

    // The battlefields the list shows now, narrowed to names containing the typed text.
    const std::vector<world::BattlefieldFileInfo>& entries() const { return shownEntries_; }
    int choice() const { return choice_; }
    // The typed text: the narrowing of the list, or the name asked for by Publish.
    const std::string& typed() const { return typed_; }

    // The overlay that is shown, over everything else.
    void draw(Editor& editor, render::GraphicsDevice& graphics) const;

  private:
    // Keys whose presses the overlays act on, once per press.
    static constexpr std::array<int, 9> kKeys = {platform::vk::Up,
                                                 platform::vk::Down,
                                                 platform::vk::Return,
                                                 platform::vk::Escape,
                                                 platform::vk::Back,
                                                 'Y',
                                                 'N',
                                                 'O',
                                                 'P'};
    bool pressed(const Editor& editor, int key) const;
    void remember(const Editor& editor);

    void runList(Editor& editor);
    void runNamePrompt(Editor& editor);
    void runReplaceQuestion(Editor& editor);
    void narrow();
    // Publishes as Maps/`name`.bfd, or asks first when that file exists.
    void publishAs(Editor& editor, const std::string& name);
    void writePublished(Editor& editor);
    void close();

    Mode mode_ = Mode::Closed;
    std::vector<world::BattlefieldFileInfo> allEntries_;
    std::vector<world::BattlefieldFileInfo> shownEntries_;
    int choice_ = 0;
    std::string typed_;
    std::string publishName_;
    std::array<bool, kKeys.size()> wasDown_ = {};
};

}  // namespace editor
