/*
 * Runs the modal text prompts: handlePrompts feeds typed characters, Backspace, Enter and Escape
 * to whichever map-name or graphics-directory prompt has its panel item switched on, and
 * drawPrompts shows their captions. The save and load prompts share one text buffer in the editor
 * state. Which one acts on Enter depends on which panel item is on. Saving and loading go through
 * the battlefield reader and writer with the map-wide values gathered by mapSettings. A load then
 * refreshes the state and the panel labels from what was read.
 */
#include "editor/Prompts.h"

#include <memory>

#include "world/BattlefieldFile.h"

namespace editor {
namespace {

constexpr std::uint32_t kCaptionColour = 0xFFFF0000u;
constexpr std::uint32_t kTextColour = 0xFF0000FFu;

// One character per press, and only while the key was let go in between.
void backspace(Editor& e, std::string& text, std::size_t keep) {
    if (e.keyboard.isDown(platform::vk::Back)) {
        if (!e.state.backspaceLatch && text.size() > keep)
            text.pop_back();
        e.state.backspaceLatch = true;
    } else {
        e.state.backspaceLatch = false;
    }
}

void mapPrompt(Editor& e) {
    EditorState& s = e.state;
    ToolPanel& p = e.panel;
    const char c = e.textEntry.nextCharacter(e.keyboard);
    if (c != 0 && s.promptText.size() < kMapNameMaxLength)
        s.promptText.push_back(c);
    backspace(e, s.promptText, 0);
    if (e.keyboard.isDown(platform::vk::Return)) {
        // Enter is read as held, not as a press, but the prompt item is switched off in the same
        // frame, so the save or load runs once. The extension is always added: typing hill targets
        // hill.bfd.
        const std::string fileName = s.promptText + ".bfd";
        if (p.saveMap->switchedOn) {
            saveMap(e, fileName);
            p.saveMap->switchedOn = false;
        } else {
            loadMap(e, fileName);
            p.loadMap->switchedOn = false;
        }
    }
    // Escape closes whichever map prompt is open and leaves the typed name in promptText.
    if (e.keyboard.isDown(platform::vk::Escape)) {
        p.saveMap->switchedOn = false;
        p.loadMap->switchedOn = false;
    }
}

void directoryPrompt(Editor& e) {
    EditorState& s = e.state;
    app::GraphicsTheme& theme = e.assets.theme;
    std::string directory = theme.directory();
    // A battlefield keeps its directory as one blank-separated field: letters only.
    const char c = e.textEntry.nextCharacter(e.keyboard);
    if (c != 0 && c != ' ' && directory.size() < kDirectoryMaxLength)
        directory.push_back(c);
    backspace(e, directory, kDirectoryPrefixLength);
    // The theme's directory is edited live every frame, which is what drawPrompts shows; only
    // Enter commits it.
    theme.setDirectory(directory);
    if (e.keyboard.isDown(platform::vk::Return)) {
        theme.loadGraphicsTheme();
        // Recorded only after the theme was reloaded, so Escape later returns to the directory
        // last committed.
        s.committedDirectory = theme.directory();
        e.panel.graphicsDirectory->switchedOn = false;
    }
    if (e.keyboard.isDown(platform::vk::Escape)) {
        e.panel.graphicsDirectory->switchedOn = false;
        theme.setDirectory(s.committedDirectory);
    }
}

// The map-wide values as the battlefield file keeps them.
world::BattlefieldSettings mapSettings(const Editor& e) {
    world::BattlefieldSettings settings;
    settings.backgroundColour = e.state.backgroundColour;
    settings.alliedFlags = e.state.alliedFlags;
    settings.axisFlags = e.state.axisFlags;
    settings.weatherType = e.state.weatherType;
    settings.themeDirectory = e.assets.theme.directory();
    return settings;
}

}  // namespace

void handlePrompts(Editor& e) {
    ToolPanel& p = e.panel;
    // No saveMap item means the panel has not been built or was cleared; nothing is handled then.
    if (!p.saveMap)
        return;
    if (p.saveMap->switchedOn || p.loadMap->switchedOn)
        mapPrompt(e);
    if (p.graphicsDirectory->switchedOn)
        directoryPrompt(e);
}

bool writeMap(const Editor& e, const std::string& fileName) {
    const world::BattlefieldSettings settings = mapSettings(e);
    // The editor must hold a map here; e.map is dereferenced as it stands.
    const EditorMap& map = *e.map;
    return world::saveBattlefield(fileName, map.terrain, map.background, map.foreground, map.objects,
                                  settings);
}

std::optional<std::string> mapText(const Editor& e) {
    const EditorMap& map = *e.map;
    return world::battlefieldText(map.terrain, map.background, map.foreground, map.objects, mapSettings(e));
}

void saveMap(Editor& e, const std::string& fileName) {
    const bool saved = writeMap(e, fileName);
    e.report(saved ? "Map saved" : "Save failure - disk error");
    // Only a successful write moves the Ctrl+S target, so after a failed save under a new name
    // Ctrl+S still writes to the earlier file.
    if (saved)
        e.mapFile = fileName;
}

void loadMap(Editor& e, const std::string& fileName) {
    EditorState& s = e.state;
    // Written by the reader only when the whole file was read.
    world::BattlefieldSettings settings = mapSettings(e);
    // A broken file leaves the map being edited as it was.
    auto fresh = std::make_unique<EditorMap>();
    // The reader fills the fresh map's layers. Only kLoadOk swaps it in; on any other result the
    // fresh map is freed when this call ends.
    const int result = world::loadBattlefield(fileName, fresh->terrain, fresh->background, fresh->foreground,
                                              fresh->objects, settings);
    if (result == world::kLoadOk) {
        e.replaceMap(std::move(fresh));
        s.backgroundColour = settings.backgroundColour;
        s.alliedFlags = settings.alliedFlags;
        s.axisFlags = settings.axisFlags;
        s.weatherType = settings.weatherType;
        e.assets.theme.setDirectory(settings.themeDirectory);
        e.report("Map loaded");
        // Set after setDirectory, so Escape in the directory prompt returns to the loaded map's
        // directory, not the one before the load.
        s.committedDirectory = e.assets.theme.directory();
        e.assets.theme.loadGraphicsTheme();
        e.mapFile = fileName;
        e.history.requestReset();
    } else {
        // kLoadCannotOpen gets its own message; every other failure code is reported the same way.
        e.report(result == world::kLoadCannotOpen ? "Map file does not exist" : "Error loading map");
    }
    // Runs after success and failure alike, re-deriving the panel from whatever the state now
    // holds. Example: 0x00336699 gives red 51, green 102 and blue 153, and is stored back as
    // 0xFF336699 with the top byte forced to 0xFF.
    s.clearHovers();
    const std::uint32_t c = s.backgroundColour;
    s.backgroundRed = static_cast<float>((c >> 16) & 0xFFu);
    s.backgroundGreen = static_cast<float>((c >> 8) & 0xFFu);
    s.backgroundBlue = static_cast<float>(c & 0xFFu);
    s.backgroundColour = c | 0xFF000000u;
    showBackgroundColour(e.panel, s.backgroundRed, s.backgroundGreen, s.backgroundBlue, s.backgroundColour);
    showFlagCounts(e.panel, s.alliedFlags, s.axisFlags);
    showWeather(e.panel, s.weatherType);
}

void drawPrompts(const Editor& e) {
    const ToolPanel& p = e.panel;
    if (!p.saveMap)
        return;
    // Integer halves of the screen size; the caption sits 5 pixels above that centre and the text
    // 5 below.
    const float cx = static_cast<float>(e.screenWidth / 2);
    const float cy = static_cast<float>(e.screenHeight / 2);
    const render::TextWriter& font = e.assets.font;
    auto show = [&](const char* caption, const std::string& text) {
        font.draw(cx, cy - 5.0f, kCaptionColour, caption, true);
        font.draw(cx, cy + 5.0f, kTextColour, text, true);
    };
    if (p.saveMap->switchedOn)
        show("Save Map:", e.state.promptText);
    if (p.loadMap->switchedOn)
        show("Load Map:", e.state.promptText);
    if (p.graphicsDirectory->switchedOn)
        show("Graphics Directory:", e.assets.theme.directory());
}

}  // namespace editor
