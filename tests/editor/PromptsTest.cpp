// The Save Map, Load Map and Graphics Directory prompts: typing, Backspace, Enter, Escape, and
// what saving and loading do to the map, the panel and the log.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <fstream>

#include "EditorRig.h"
#include "editor/Prompts.h"
#include "world/BattlefieldFile.h"

namespace editor_test {
namespace {

// Counts the device's logged loads of texture0.bmp under the directory, which these tests take as
// the number of times that theme was loaded since the log was last cleared.
int themeLoads(Rig& rig, const std::string& directory) {
    const auto& events = rig.device().events;
    return static_cast<int>(std::count(events.begin(), events.end(), "load:" + directory + "/texture0.bmp"));
}

TEST(SavePrompt, TypesLettersAndBlanksWithOneBackspacePerPress) {
    Rig rig;
    rig.tab(Rig::kFile);
    rig.clickItem(rig.panel().saveMap);
    rig.type("Big hill");
    EXPECT_EQ(rig.state().promptText, "Big hill");
    // Held Backspace removes one character; the next needs a new press.
    rig.keyboard.press(vk::Back);
    rig.frame();
    rig.frame();
    rig.frame();
    rig.keyboard.release(vk::Back);
    rig.frame();
    EXPECT_EQ(rig.state().promptText, "Big hil");
    rig.tap(vk::Back);
    EXPECT_EQ(rig.state().promptText, "Big hi");
    const auto texts = rig.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Save Map:"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Big hi"), texts.end());

    // Escape closes it and keeps the name for the Load Map prompt.
    rig.tap(vk::Escape);
    EXPECT_FALSE(rig.panel().saveMap->switchedOn);
    rig.clickItem(rig.panel().loadMap);
    EXPECT_EQ(rig.state().promptText, "Big hi");
}

// Starting one below the limit, the b fits and the c is dropped, leaving exactly kMapNameMaxLength
// characters.
TEST(SavePrompt, NamesStopAtTheirLimit) {
    Rig rig;
    rig.tab(Rig::kFile);
    rig.clickItem(rig.panel().saveMap);
    rig.state().promptText.assign(editor::kMapNameMaxLength - 1, 'a');
    rig.type("bc");
    EXPECT_EQ(rig.state().promptText.size(), editor::kMapNameMaxLength);
    EXPECT_EQ(rig.state().promptText.back(), 'b');
}

// An empty name gets the extension added, so the file is named .bfd; afterwards the prompt text
// has the extension stripped back to empty.
TEST(SavePrompt, EnterWithNothingTypedSavesDotBfd) {
    Rig rig;
    rig.map().terrain.addVertex(10, -10);
    rig.tab(Rig::kFile);
    rig.clickItem(rig.panel().saveMap);
    rig.tap(vk::Return);
    EXPECT_TRUE(std::filesystem::exists(".bfd"));
    EXPECT_EQ(rig.lastLog(), "Map saved");
    EXPECT_FALSE(rig.panel().saveMap->switchedOn);
    EXPECT_EQ(rig.state().promptText, "");  // the ".bfd" is taken off again
}

TEST(SavePrompt, AFailedSaveKeepsTheOldFileAndSaysSo) {
    Rig rig;
    std::ofstream("Keep.bfd") << "old";
    // Nothing may be written in a read-only folder; root may write anyway, so use a name
    // that is a folder instead: the final rename must fail.
    std::filesystem::create_directory("Folder.bfd");
    std::filesystem::create_directory("Folder.bfd/x");
    editor::saveMap(rig.ed(), "Folder.bfd");
    EXPECT_EQ(rig.lastLog(), "Save failure - disk error");
    EXPECT_TRUE(std::filesystem::is_directory("Folder.bfd/x"));
    // A path into a folder that does not exist fails too, and Keep.bfd in the working folder keeps
    // its old content.
    editor::saveMap(rig.ed(), "missing/Keep.bfd");
    EXPECT_EQ(rig.lastLog(), "Save failure - disk error");
    std::ifstream in("Keep.bfd");
    std::string old;
    in >> old;
    EXPECT_EQ(old, "old");
}

// The file size limit is set to the length of the first save, so the longer second save is cut
// short part-way; the old file must stay byte for byte and no temporary file may remain.
TEST(SavePrompt, SavingOnAFullDiskKeepsTheOldMapWholeAndSaysSo) {
    Rig rig;
    editor::saveMap(rig.ed(), "Keep.bfd");
    ASSERT_EQ(rig.lastLog(), "Map saved");
    std::ifstream first("Keep.bfd", std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(first)), {});
    // A new vertex makes the next save longer; a file size limit then stops it part-way, as a full
    // disk does.
    rig.map().terrain.addVertex(12345, -678);
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ by default ends the process; ignored, a write past the limit instead fails with an
    // error the save can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = before.size();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    editor::saveMap(rig.ed(), "Keep.bfd");
    // Limit and handler are restored straight after the save so nothing later in the process is
    // cut short.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(rig.lastLog(), "Save failure - disk error");
    std::ifstream after("Keep.bfd", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), before);
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        entries += entry.path().filename().string().rfind(".velmora", 0) == 0;
    EXPECT_EQ(entries, 0) << "a temporary file was left behind";
}

// Three loads in turn: a missing file, a broken one and a valid snowy map. The unsaved vertex
// survives the first two; the third brings in its terrain, flag, colour, counts, weather and
// theme.
TEST(LoadPrompt, LoadsTheMapValuesAndThemeOrKeepsTheMapOnFailure) {
    Rig rig;
    {
        // A map with one triangle, a flag, colour, counts, snow and its own theme.
        world::Terrain t;
        world::OverlayList b, f;
        world::MapObjects o;
        auto* v = t.addVertex(0, -50);
        t.addPolygon(v, t.addVertex(100, -50), t.addVertex(50, 0), 1);
        o.addFlag(50, -50);
        world::BattlefieldSettings s;
        s.backgroundColour = 0x00123456u;
        s.alliedFlags = 2;
        s.axisFlags = 3;
        s.weatherType = 2;
        s.themeDirectory = "Graphics/snow";
        ASSERT_TRUE(world::saveBattlefield("Snowy.bfd", t, b, f, o, s));
    }
    std::ofstream("Broken.bfd") << "1 0 0 0 0 0 0 0 0 0 0";
    auto& s = rig.state();
    rig.map().terrain.addVertex(5, -5);  // unsaved work

    rig.tab(Rig::kFile);
    rig.clickItem(rig.panel().loadMap);
    rig.type("Nowhere");
    rig.tap(vk::Return);
    EXPECT_EQ(rig.lastLog(), "Map file does not exist");
    EXPECT_EQ(rig.map().terrain.vertexCount(), 1);

    rig.clickItem(rig.panel().loadMap);
    // The prompt reopens still holding Nowhere, so its seven letters are erased first.
    for (int i = 0; i < 7; ++i)
        rig.tap(vk::Back);
    rig.type("Broken");
    rig.tap(vk::Return);
    EXPECT_EQ(rig.lastLog(), "Error loading map");
    EXPECT_EQ(rig.map().terrain.vertexCount(), 1);  // the map being edited survives
    EXPECT_FALSE(rig.panel().loadMap->switchedOn);

    rig.clickItem(rig.panel().loadMap);
    // Six presses erase Broken, again left in the prompt.
    for (int i = 0; i < 6; ++i)
        rig.tap(vk::Back);
    rig.type("Snowy");
    rig.device().clearLog();
    // The theme is counted while Return is still held: the load happens on the press, once, not
    // again on later frames.
    rig.keyboard.press(vk::Return);
    rig.frame();
    EXPECT_EQ(themeLoads(rig, "Graphics/snow"), 1);
    rig.keyboard.release(vk::Return);
    rig.frame();
    EXPECT_EQ(rig.lastLog(), "Map loaded");
    EXPECT_EQ(rig.map().terrain.vertexCount(), 3);
    EXPECT_EQ(rig.map().objects.flagCount(), 1);
    EXPECT_EQ(s.backgroundColour, 0xFF123456u);  // alpha made opaque
    EXPECT_FLOAT_EQ(s.backgroundRed, 0x12);
    EXPECT_FLOAT_EQ(s.backgroundBlue, 0x56);
    // The saved 0x00123456 reads back as red 0x12 = 18, green 0x34 = 52 and blue 0x56 = 86, with
    // the alpha forced to 0xFF.
    EXPECT_STREQ(rig.panel().backgroundGreen->label, "Background Green 52");
    EXPECT_EQ(rig.panel().backgroundGreen->normalFill, 0xFF123456u);
    EXPECT_STREQ(rig.panel().alliedFlags->label, "Allied Flags 2");
    EXPECT_STREQ(rig.panel().axisFlags->label, "Axis Flags 3");
    EXPECT_STREQ(rig.panel().weather->label, "Weather Snow");
    EXPECT_STREQ(rig.ed().assets.theme.directory(), "Graphics/snow");
    EXPECT_EQ(s.committedDirectory, "Graphics/snow");
    EXPECT_EQ(s.promptText, "Snowy");
}

TEST(DirectoryPrompt, KeepsItsPrefixReloadsOnEnterAndRestoresOnEscape) {
    Rig rig;
    rig.tab(Rig::kFile);
    rig.clickItem(rig.panel().graphicsDirectory);
    EXPECT_TRUE(rig.panel().graphicsDirectory->switchedOn);
    // Twelve presses exceed the seven letters of default, yet the Graphics/ prefix stays.
    for (int i = 0; i < 12; ++i)
        rig.tap(vk::Back);
    EXPECT_STREQ(rig.ed().assets.theme.directory(), "Graphics/");
    rig.type("Jun gle");  // no blanks in a directory
    EXPECT_STREQ(rig.ed().assets.theme.directory(), "Graphics/Jungle");
    const auto texts = rig.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Graphics Directory:"), texts.end());

    rig.device().clearLog();
    rig.keyboard.press(vk::Return);
    rig.frame();
    rig.keyboard.release(vk::Return);
    EXPECT_EQ(themeLoads(rig, "Graphics/Jungle"), 1);
    EXPECT_EQ(rig.state().committedDirectory, "Graphics/Jungle");
    EXPECT_FALSE(rig.panel().graphicsDirectory->switchedOn);

    // Enter reloads even when nothing changed; Escape restores without reloading.
    rig.clickItem(rig.panel().graphicsDirectory);
    rig.device().clearLog();
    rig.keyboard.press(vk::Return);
    rig.frame();
    rig.keyboard.release(vk::Return);
    EXPECT_EQ(themeLoads(rig, "Graphics/Jungle"), 1);
    rig.clickItem(rig.panel().graphicsDirectory);
    rig.type("x");
    rig.device().clearLog();
    rig.tap(vk::Escape);
    EXPECT_STREQ(rig.ed().assets.theme.directory(), "Graphics/Jungle");
    // Escape loads neither the restored directory nor the abandoned Junglex.
    EXPECT_EQ(themeLoads(rig, "Graphics/Jungle") + themeLoads(rig, "Graphics/Junglex"), 0);

    // The directory stops at 255 characters.
    rig.clickItem(rig.panel().graphicsDirectory);
    // Graphics/Jungle is 15 characters, so 250 more would pass kDirectoryMaxLength and are cut off
    // at it.
    for (int i = 0; i < 250; ++i)
        rig.type("q");
    EXPECT_EQ(std::strlen(rig.ed().assets.theme.directory()), editor::kDirectoryMaxLength);
}

TEST(DirectoryPrompt, ADeviceResetMidEditReloadsThePartlyTypedTheme) {
    Rig rig;
    rig.tab(Rig::kFile);
    rig.clickItem(rig.panel().graphicsDirectory);
    rig.type("x");
    // With the device needing a reset, the next frame reloads the theme from the directory as
    // currently typed, defaultx; the later Escape restores the name without loading the default
    // theme.
    rig.device().nextState = platform::DeviceState::NeedsReset;
    rig.frame();
    EXPECT_EQ(themeLoads(rig, "Graphics/defaultx"), 1);
    rig.device().clearLog();
    rig.tap(vk::Escape);
    EXPECT_STREQ(rig.ed().assets.theme.directory(), "Graphics/default");
    EXPECT_EQ(themeLoads(rig, "Graphics/default"), 0);
}

}  // namespace
}  // namespace editor_test
