// Ctrl+O opens any battlefield of the working folder or of Maps/, Ctrl+P publishes into Maps/,
// and a save never writes through a link in Maps/ into the shipped data.
#include <sys/stat.h>
#include <time.h>
#include <utime.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "EditorRig.h"
#include "editor/Prompts.h"
#include "world/BattlefieldFile.h"
#include "world/MapListing.h"
#include "world/MapObjects.h"
#include "world/Overlays.h"
#include "world/Terrain.h"

namespace editor_test {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A battlefield of one triangle reaching `width`, with `extra` more loose vertices.
void writeBattlefield(const fs::path& path, float width, int extra = 0) {
    world::Terrain terrain;
    world::OverlayList back, front;
    world::MapObjects objects;
    auto* a = terrain.addVertex(0, -100);
    auto* b = terrain.addVertex(width, -100);
    terrain.addPolygon(a, b, terrain.addVertex(width / 2, 0), 0);
    for (int i = 0; i < extra; ++i)
        terrain.addVertex(10.0f * static_cast<float>(i), -300);
    ASSERT_TRUE(world::saveBattlefield(path.string(), terrain, back, front, objects, {}));
}

// The number of vertices of a battlefield file as the game's reader reads it; -1 when it does not.
int vertexCount(const fs::path& path) {
    world::Terrain terrain;
    world::OverlayList back, front;
    world::MapObjects objects;
    world::BattlefieldSettings settings;
    if (world::loadBattlefield(path.string(), terrain, back, front, objects, settings) != world::kLoadOk)
        return -1;
    return terrain.vertexCount();
}

void ctrl(Rig& rig, int key) {
    rig.keyboard.press(vk::Control);
    rig.tap(key);
    rig.keyboard.releaseAll();
}

// The last frame's texts equal to `text`.
std::vector<TextCall> textsOf(Rig& rig, const std::string& text) {
    std::vector<TextCall> out;
    for (const TextCall& t : rig.device().texts) {
        if (t.text == text)
            out.push_back(t);
    }
    return out;
}

bool shows(Rig& rig, const std::string& text) {
    return !textsOf(rig, text).empty();
}

std::vector<std::string> listed(Rig& rig) {
    std::vector<std::string> out;
    for (const auto& entry : rig.ed().mapFiles.entries())
        out.push_back(entry.path);
    return out;
}

// Sets the time zone for the life of the object.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

  private:
    std::optional<std::string> old_;
};

TEST(OpenList, ListsBothFoldersInOrderAndNarrowsToTypedLetters) {
    Rig rig;
    const ScopedTimeZone utc("UTC");
    writeBattlefield("Ridge.bfd", 640);
    writeBattlefield("alpha.bfd", 900);
    { std::ofstream("Broken.bfd") << "3 1 2"; }
    fs::create_directory("Maps");
    writeBattlefield("Maps/Tundra.bfd", 1200);
    writeBattlefield("Maps/Farm.bfd", 2000);
    { std::ofstream("Maps/notes.txt") << "not a battlefield"; }
    const utimbuf stamp{1614834360, 1614834360};  // 2021-03-04 05:06:00 UTC
    ASSERT_EQ(::utime("Maps/Tundra.bfd", &stamp), 0);
    const float cameraX = rig.state().cameraX;

    ctrl(rig, 'O');
    ASSERT_EQ(rig.ed().mapFiles.mode(), editor::MapFiles::Mode::Open);
    EXPECT_EQ(rig.ed().mapFiles.typed(), "");  // the O of the shortcut is not typed
    const std::vector<std::string> all = {"alpha.bfd", "Broken.bfd", "Ridge.bfd", "Maps/Farm.bfd",
                                          "Maps/Tundra.bfd"};
    EXPECT_EQ(listed(rig), all);
    // Each row: folder, name, width and time; the choice stands out.
    for (const char* text : {"./", "Maps/", "Tundra", "1200 px", "640 px", "unreadable", "2021-03-04 05:06",
                             "5 of 5 battlefields"})
        EXPECT_TRUE(shows(rig, text)) << text;
    rig.tap(vk::Down);
    EXPECT_EQ(rig.ed().mapFiles.choice(), 1);
    EXPECT_NE(textsOf(rig, "Broken").at(0).colour, textsOf(rig, "alpha").at(0).colour);
    EXPECT_EQ(textsOf(rig, "Broken").at(0).colour, textsOf(rig, "unreadable").at(0).colour);
    rig.tap(vk::Up);
    rig.tap(vk::Up);  // no further than the first
    EXPECT_EQ(rig.ed().mapFiles.choice(), 0);
    EXPECT_EQ(rig.state().cameraX, cameraX);  // the arrows chose, they did not scroll

    // Letters narrow the list to names containing them, in either case.
    rig.type("R");
    EXPECT_EQ(listed(rig),
              (std::vector<std::string>{"Broken.bfd", "Ridge.bfd", "Maps/Farm.bfd", "Maps/Tundra.bfd"}));
    rig.type("i");
    EXPECT_EQ(listed(rig), std::vector<std::string>{"Ridge.bfd"});
    rig.tap(vk::Back);
    rig.type("a");
    EXPECT_EQ(listed(rig), std::vector<std::string>{"Maps/Tundra.bfd"});
    rig.type("zz");
    EXPECT_TRUE(listed(rig).empty());
    EXPECT_TRUE(shows(rig, "No battlefield name contains \"Razz\""));
    rig.tap(vk::Return);  // nothing to open
    EXPECT_EQ(rig.ed().mapFiles.mode(), editor::MapFiles::Mode::Open);

    // Neither the mouse nor the other shortcuts reach the map meanwhile; Escape closes.
    rig.clickWorld(300, -300);
    ctrl(rig, 'S');
    EXPECT_EQ(rig.map().terrain.vertexCount(), 0);
    EXPECT_FALSE(rig.panel().saveMap->switchedOn);
    rig.tap(vk::Escape);
    EXPECT_FALSE(rig.ed().mapFiles.shown());
    EXPECT_FALSE(shows(rig, "Tundra"));
    rig.clickWorld(300, -300);
    EXPECT_EQ(rig.map().terrain.vertexCount(), 1);

    // Not while a prompt is open: there the O is a letter of the name.
    rig.tab(Rig::kFile);
    rig.clickItem(rig.panel().loadMap);
    ctrl(rig, 'O');
    EXPECT_FALSE(rig.ed().mapFiles.shown());
    EXPECT_EQ(rig.state().promptText, "o");
}

TEST(OpenList, OpensFromMapsAndCtrlSSavesBackThere) {
    Rig rig;
    fs::create_directory("Maps");
    writeBattlefield("Maps/Tundra.bfd", 1200);
    { std::ofstream("Maps/Broken.bfd") << "3 1 2"; }
    ctrl(rig, 'O');
    rig.type("tun");
    rig.tap(vk::Return);
    EXPECT_FALSE(rig.ed().mapFiles.shown());
    EXPECT_EQ(rig.lastLog(), "Map loaded");
    EXPECT_EQ(rig.map().terrain.vertexCount(), 3);
    EXPECT_EQ(rig.ed().mapFile, "Maps/Tundra.bfd");

    rig.clickWorld(300, -400);
    ctrl(rig, 'S');
    EXPECT_EQ(rig.lastLog(), "Map saved");
    EXPECT_EQ(vertexCount("Maps/Tundra.bfd"), 4);
    EXPECT_FALSE(fs::exists("Tundra.bfd"));

    // A broken file keeps the map being edited, and Ctrl+S still saves where it did.
    ctrl(rig, 'O');
    rig.type("brok");
    rig.tap(vk::Return);
    EXPECT_EQ(rig.lastLog(), "Error loading map");
    EXPECT_EQ(rig.map().terrain.vertexCount(), 4);
    EXPECT_EQ(rig.ed().mapFile, "Maps/Tundra.bfd");
    EXPECT_EQ(read("Maps/Broken.bfd"), "3 1 2");
}

TEST(Publish, PutsTheMapIntoMapsAndAsksBeforeReplacing) {
    Rig rig;
    rig.clickWorld(300, -300);
    // No Maps/ here: nothing is asked or written.
    ctrl(rig, 'P');
    EXPECT_EQ(rig.lastLog(), "Publish failure - no Maps folder here");
    EXPECT_FALSE(rig.ed().mapFiles.shown());
    EXPECT_FALSE(fs::exists("Maps"));

    // No name yet: Publish asks for one in a prompt of its own.
    fs::create_directory("Maps");
    ctrl(rig, 'P');
    ASSERT_EQ(rig.ed().mapFiles.mode(), editor::MapFiles::Mode::PublishName);
    EXPECT_FALSE(rig.panel().saveMap->switchedOn);
    rig.keyboard.press(vk::Control);
    rig.tap('S');  // no shortcut here, and no letter either
    rig.keyboard.releaseAll();
    EXPECT_FALSE(rig.panel().saveMap->switchedOn);
    rig.type("Hill");
    EXPECT_TRUE(shows(rig, "Hill_"));
    rig.tap(vk::Return);
    EXPECT_FALSE(rig.ed().mapFiles.shown());
    EXPECT_EQ(rig.lastLog(), "Published to Maps/Hill.bfd");
    EXPECT_EQ(vertexCount("Maps/Hill.bfd"), 1);
    EXPECT_EQ(rig.ed().mapFile, "Maps/Hill.bfd");
    // The game's skirmish list finds it.
    world::MapCycle skirmish;
    EXPECT_EQ(skirmish.firstMap(), "Hill.bfd");

    // Under the name last saved; a file of that name is replaced only on Y.
    editor::saveMap(rig.ed(), "Ridge.bfd");
    { std::ofstream("Maps/Ridge.bfd") << "older ridge"; }
    rig.clickWorld(400, -300);
    ctrl(rig, 'P');
    ASSERT_EQ(rig.ed().mapFiles.mode(), editor::MapFiles::Mode::Replace);
    EXPECT_TRUE(shows(rig, "Replace Maps/Ridge.bfd? (Y/N)"));
    rig.tap('N');
    EXPECT_FALSE(rig.ed().mapFiles.shown());
    EXPECT_EQ(rig.lastLog(), "Publish cancelled");
    EXPECT_EQ(read("Maps/Ridge.bfd"), "older ridge");
    ctrl(rig, 'P');
    rig.tap('Y');
    EXPECT_EQ(rig.lastLog(), "Published to Maps/Ridge.bfd");
    EXPECT_EQ(vertexCount("Maps/Ridge.bfd"), 2);
    // The working copy stays the file Ctrl+S saves to.
    EXPECT_EQ(rig.ed().mapFile, "Ridge.bfd");
    EXPECT_EQ(vertexCount("Ridge.bfd"), 1);
}

// The per-user folder's Maps/ holds links into the installed, read-only data.
TEST(OwnCopy, ASaveReplacesTheLinkAndTheShippedFileStaysByteForByte) {
    Rig rig;
    fs::create_directory("shipped");
    writeBattlefield("shipped/Tundra.bfd", 1200);
    writeBattlefield("shipped/Farm.bfd", 2000);
    const std::string tundra = read("shipped/Tundra.bfd"), farm = read("shipped/Farm.bfd");
    fs::create_directory("Maps");
    fs::create_symlink(fs::absolute("shipped/Tundra.bfd"), "Maps/Tundra.bfd");
    fs::create_symlink(fs::absolute("shipped/Farm.bfd"), "Maps/Farm.bfd");
    for (const char* file : {"shipped/Tundra.bfd", "shipped/Farm.bfd"})
        ::chmod(file, 0444);
    ::chmod("shipped", 0555);

    ctrl(rig, 'O');
    EXPECT_EQ(listed(rig), (std::vector<std::string>{"Maps/Farm.bfd", "Maps/Tundra.bfd"}));
    rig.type("tundra");
    rig.tap(vk::Return);
    ASSERT_EQ(rig.lastLog(), "Map loaded");
    rig.clickWorld(300, -400);
    ctrl(rig, 'S');
    EXPECT_EQ(rig.lastLog(), "Saved as your own copy of Tundra");
    EXPECT_FALSE(fs::is_symlink("Maps/Tundra.bfd"));
    EXPECT_EQ(vertexCount("Maps/Tundra.bfd"), 4);
    EXPECT_EQ(read("shipped/Tundra.bfd"), tundra);
    // From now on the own copy is saved as any file.
    rig.clickWorld(200, -400);
    ctrl(rig, 'S');
    EXPECT_EQ(rig.lastLog(), "Map saved");
    EXPECT_EQ(vertexCount("Maps/Tundra.bfd"), 5);

    // Publish over a link does the same.
    editor::saveMap(rig.ed(), "Farm.bfd");
    ctrl(rig, 'P');
    ASSERT_TRUE(shows(rig, "Replace Maps/Farm.bfd? (Y/N)"));
    rig.tap('Y');
    const auto lines = rig.logLines();
    const auto published = std::find(lines.begin(), lines.end(), "Published to Maps/Farm.bfd");
    ASSERT_NE(published, lines.begin());
    ASSERT_NE(published, lines.end());
    EXPECT_EQ(*(published - 1), "Saved as your own copy of Farm");
    EXPECT_EQ(rig.lastLog(), "Published to Maps/Farm.bfd");
    EXPECT_FALSE(fs::is_symlink("Maps/Farm.bfd"));
    EXPECT_EQ(vertexCount("Maps/Farm.bfd"), 5);
    EXPECT_EQ(read("shipped/Farm.bfd"), farm);
    EXPECT_EQ(read("shipped/Tundra.bfd"), tundra);
    // Nothing else was left in either folder.
    EXPECT_EQ(std::distance(fs::directory_iterator("Maps"), fs::directory_iterator()), 2);
    EXPECT_EQ(std::distance(fs::directory_iterator("shipped"), fs::directory_iterator()), 2);
    ::chmod("shipped", 0755);
}

TEST(OpenList, HelpListsBothKeys) {
    Rig rig;
    rig.tap(vk::F1);
    for (const char* line : {"Ctrl+O open a battlefield of this folder or of Maps/ from a list",
                             "Ctrl+P publish the map into Maps/, the game's skirmish list"})
        EXPECT_TRUE(shows(rig, line)) << line;
    // Opening the list puts the help away.
    ctrl(rig, 'O');
    EXPECT_FALSE(rig.ed().helpShown);
}

}  // namespace
}  // namespace editor_test
