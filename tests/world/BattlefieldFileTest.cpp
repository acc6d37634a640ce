/*
 * Tests loading and saving battlefield files. The format is a whitespace-separated token stream of
 * counts, vertices, polygons, overlays, flags and zones, followed by a settings trailer whose
 * theme directory follows the last number. The World helper bundles the five structures that
 * loadBattlefield and saveBattlefield take. Tests check the exact saved text, round trips and
 * tolerant reading, and that broken input empties the lists but keeps the earlier settings. A
 * failed save must leave the previous file and no other files behind, and a save keeps the file
 * mode and writes through symbolic links.
 */
#include "world/BattlefieldFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "world/MapObjects.h"
#include "world/Overlays.h"
#include "world/Terrain.h"

namespace world {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Bundles the five parts that loadBattlefield and saveBattlefield take, so a test can load or save
// a whole battlefield in one call.
struct World {
    Terrain terrain;
    OverlayList background;
    OverlayList foreground;
    MapObjects objects;
    BattlefieldSettings settings;

    int load(const std::string& path) {
        return loadBattlefield(path, terrain, background, foreground, objects, settings);
    }
    bool save(const std::string& path) const {
        return saveBattlefield(path, terrain, background, foreground, objects, settings);
    }
    // Settings are left out because a broken load keeps them.
    bool empty() const {
        return terrain.vertexCount() == 0 && terrain.polygonCount() == 0 && background.count() == 0 &&
               foreground.count() == 0 && objects.flagCount() == 0 && objects.zoneCount() == 0;
    }
};

// A battlefield that uses every feature of the format.
void buildEverything(World& w) {
    // v1 keeps the default colour, which is written as -1 and loads back as 0xFFFFFFFF.
    Terrain& t = w.terrain;
    TerrainVertex* v1 = t.addVertex(0, 0);
    TerrainVertex* v2 = t.addVertex(-12.7f, -30.2f);
    v2->colour = 0xFF336699u;
    TerrainVertex* v3 = t.addVertex(100, 0);
    v3->colour = 0x80FF0000u;
    TerrainVertex* v4 = t.addVertex(50, -60);
    v4->colour = 0;
    TerrainPolygon* p = t.addPolygon(v1, v2, v3, 0);
    p->grass = true;
    p = t.addPolygon(v2, v4, v3, 1);
    // A new polygon's state is written as 1; kStateFake reads back as 0 and kStateHollow as 2.
    p->state = kStateFake;
    p = t.addPolygon(v1, v3, v4, 2);
    p->grass = true;
    p->state = kStateHollow;
    // Positions and rotations are stored cut toward zero, so 10.9 becomes 10, -20.5 becomes -20
    // and 45.7 becomes 45. Overlay colours are not stored.
    w.background.add(10.9f, -20.5f, 3, 0xFFFFFFFFu)->rotation = 45.7f;
    w.background.add(-5.5f, 7, 15, 0xFFFFFFFFu)->rotation = -30.2f;
    // Marked for removal but not yet swept by a draw: still written.
    w.foreground.add(200, -100, 0, 0xFFFFFFFFu)->deleted = true;
    w.objects.addFlag(10, -50);
    w.objects.addFlag(-7.9f, -3.1f);
    w.objects.addZone(300, -200);
    // In order: background colour, allied flags, axis flags, weather type and theme directory, as
    // the trailer writes them.
    w.settings = {0xFFFFFFFFu, 2, 1, 2, "Graphics/snow"};
}

// Six counts come first (vertices, polygons, background, foreground, flags, zones). Vertices are
// x, y and a signed colour, so 0xFF336699 is -13408615. Polygons are three 1-based vertex
// positions, texture slot, grass and state. Overlays are x, y, rotation and image slot; flags and
// zones are x and y. Last come the unsigned background colour, three numbers and the theme joined
// to the last number.
const char kEverything[] =
    "4 3 2 1 2 1 "
    "0 0 -1 -12 -30 -13408615 100 0 -2130771968 50 -60 0 "
    "1 2 3 0 1 1 2 4 3 1 0 0 1 3 4 2 1 2 "
    "10 -20 45 3 -5 7 -30 15 200 -100 0 0 "
    "10 -50 -7 -3 300 -200 "
    "4294967295 2 1 2Graphics/snow";

TEST(BattlefieldFile, SavesTheExactTokenFormat) {
    TempDir dir;
    World w;
    buildEverything(w);
    ASSERT_TRUE(w.save(dir.file("a.bfd")));
    EXPECT_EQ(readFile(dir.file("a.bfd")), kEverything);

    World empty;
    ASSERT_TRUE(empty.save(dir.file("empty.bfd")));
    // Default settings: a white background, one flag per side, weather 1 and Graphics/default.
    EXPECT_EQ(readFile(dir.file("empty.bfd")), "0 0 0 0 0 0 4294967295 1 1 1Graphics/default");
    World back;
    EXPECT_EQ(back.load(dir.file("empty.bfd")), kLoadOk);
    EXPECT_TRUE(back.empty());
}

TEST(BattlefieldFile, LoadRebuildsTheListsAndSavesBackIdentically) {
    TempDir dir;
    writeFile(dir.file("a.bfd"), kEverything);
    World w;
    ASSERT_EQ(w.load(dir.file("a.bfd")), kLoadOk);

    ASSERT_EQ(w.terrain.vertexCount(), 4);
    // vertexAt and vertexPosition count from 1, matching the positions in the file.
    const TerrainVertex* v2 = w.terrain.vertexAt(2);
    EXPECT_FLOAT_EQ(v2->x, -12.0f);
    EXPECT_FLOAT_EQ(v2->y, -30.0f);
    EXPECT_EQ(v2->colour, 0xFF336699u);
    EXPECT_EQ(w.terrain.vertexAt(1)->colour, 0xFFFFFFFFu);

    struct PolygonCase {
        int corners[3];
        int texture;
        bool grass;
        int state;
    };
    const PolygonCase expected[] = {
        {{1, 2, 3}, 0, true, 1}, {{2, 4, 3}, 1, false, 0}, {{1, 3, 4}, 2, true, 2}};
    const TerrainPolygon* p = w.terrain.firstPolygon();
    for (const PolygonCase& e : expected) {
        ASSERT_NE(p, nullptr);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(w.terrain.vertexPosition(p->vertex[k]), e.corners[k]);
        EXPECT_EQ(p->textureSlot, e.texture);
        EXPECT_EQ(p->grass, e.grass);
        EXPECT_EQ(p->state, e.state);
        p = p->next;
    }
    EXPECT_EQ(p, nullptr);

    ASSERT_EQ(w.background.count(), 2);
    EXPECT_FLOAT_EQ(w.background.first()->x, 10.0f);
    EXPECT_FLOAT_EQ(w.background.first()->rotation, 45.0f);
    EXPECT_EQ(w.background.first()->colour, 0xFFFFFFFFu);
    EXPECT_EQ(w.background.last()->imageSlot, 15);
    EXPECT_FLOAT_EQ(w.background.last()->rotation, -30.0f);
    ASSERT_EQ(w.foreground.count(), 1);
    // The deleted mark is not stored, so the overlay loads as live.
    EXPECT_FALSE(w.foreground.first()->deleted);
    ASSERT_EQ(w.objects.flagCount(), 2);
    EXPECT_FLOAT_EQ(w.objects.firstFlag()->next->x, -7.0f);
    EXPECT_EQ(w.objects.firstFlag()->owner, nullptr);
    ASSERT_EQ(w.objects.zoneCount(), 1);
    // Zone strike timers are not stored; the loader sets a whole number from 0 to 99.
    const float timer = w.objects.firstZone()->strikeTimer;
    EXPECT_TRUE(timer >= 0 && timer <= 99 && timer == static_cast<int>(timer));

    EXPECT_EQ(w.settings.backgroundColour, 0xFFFFFFFFu);
    EXPECT_EQ(w.settings.alliedFlags, 2);
    EXPECT_EQ(w.settings.axisFlags, 1);
    EXPECT_EQ(w.settings.weatherType, 2);
    EXPECT_EQ(w.settings.themeDirectory, "Graphics/snow");

    ASSERT_TRUE(w.save(dir.file("b.bfd")));
    // Every value read is already whole, so saving the loaded world writes the same text.
    EXPECT_EQ(readFile(dir.file("b.bfd")), kEverything);
}

TEST(BattlefieldFile, ReaderAcceptsAnyWhiteSpaceAndNegativeColours) {
    TempDir dir;
    std::string spaced = kEverything;
    // Turns "2Graphics/snow" into "2 \nGraphics/snow", so blanks before the theme are skipped too.
    // After that, every blank at an index divisible by three becomes a tab.
    spaced.replace(spaced.find("2Graphics"), 1, "2 \n");
    for (char& c : spaced) {
        if (c == ' ' && (&c - spaced.data()) % 3 == 0)
            c = '\t';
    }
    spaced = "\n " + spaced + "\r\n";
    writeFile(dir.file("spaced.bfd"), spaced);
    World w;
    ASSERT_EQ(w.load(dir.file("spaced.bfd")), kLoadOk);
    ASSERT_TRUE(w.save(dir.file("again.bfd")));
    EXPECT_EQ(readFile(dir.file("again.bfd")), kEverything);

    // Colours wrap modulo 2^32 in either notation.
    writeFile(dir.file("c.bfd"), "1 0 0 0 0 0 1 2 4278190080 -16777216 1 1 1Graphics/default");
    ASSERT_EQ(w.load(dir.file("c.bfd")), kLoadOk);
    EXPECT_EQ(w.terrain.firstVertex()->colour, 0xFF000000u);
    EXPECT_EQ(w.settings.backgroundColour, 0xFF000000u);
}

TEST(BattlefieldFile, UnreadableFileChangesNothing) {
    TempDir dir;
    writeFile(dir.file("a.bfd"), kEverything);
    World w;
    ASSERT_EQ(w.load(dir.file("a.bfd")), kLoadOk);
    // A missing file and a directory both fail to open, and the world from the earlier load,
    // settings included, is left whole.
    for (const std::string& path : {dir.file("missing.bfd"), dir.path()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(w.load(path), kLoadCannotOpen);
        EXPECT_EQ(w.terrain.vertexCount(), 4);
        EXPECT_EQ(w.terrain.polygonCount(), 3);
        EXPECT_EQ(w.background.count(), 2);
        EXPECT_EQ(w.objects.zoneCount(), 1);
        EXPECT_EQ(w.settings.themeDirectory, "Graphics/snow");
    }
}

TEST(BattlefieldFile, BrokenFilesEmptyTheListsAndKeepTheSettings) {
    // One triangle, a background overlay and a flag, then the trailer.
    const std::string good =
        "3 1 1 0 1 0 0 0 -1 10 0 -1 0 10 -1 1 2 3 0 1 1 5 5 0 7 20 -30 4294967295 1 1 1Graphics/default";
    // 256 characters is one past the accepted length; 255 loads.
    const std::string longName(256, 'g');
    struct Case {
        const char* what;
        std::string from, to;
    };
    // Each case swaps the first match of from in the good text for to, so each broken file differs
    // from a valid one in one place.
    const Case cases[] = {
        {"vertex position 0", "1 2 3 0 1 1", "0 2 3 0 1 1"},
        {"vertex position beyond the count", "1 2 3 0 1 1", "1 2 4 0 1 1"},
        {"negative vertex position", "1 2 3 0 1 1", "1 -2 3 0 1 1"},
        {"a token that is not a number", "10 0 -1", "10 x -1"},
        {"a number out of range", "10 0 -1", "99999999999 0 -1"},
        {"a grass value of 2", "1 2 3 0 1 1", "1 2 3 0 2 1"},
        {"texture slot 3", "1 2 3 0 1 1", "1 2 3 3 1 1"},
        {"texture slot -1", "1 2 3 0 1 1", "1 2 3 -1 1 1"},
        {"image slot 16", "5 5 0 7", "5 5 0 16"},
        {"image slot -1", "5 5 0 7", "5 5 0 -1"},
        {"a negative count", "3 1 1 0 1 0", "3 1 -1 0 1 0"},
        {"a huge count in a short file", "3 1 1 0 1 0", "3 1 1 0 2000000000 0"},
        {"truncated in the polygons", " 0 1 1 5 5 0 7 20 -30 4294967295 1 1 1Graphics/default", ""},
        {"no theme directory", "1Graphics/default", "1"},
        {"a theme directory of 256 characters", "Graphics/default", longName},
        {"an absolute theme directory", "Graphics/default", "/etc"},
        {"a theme directory climbing out", "Graphics/default", "Graphics/../../secret"},
        {"a theme directory that is ..", "Graphics/default", ".."},
    };
    TempDir dir;
    writeFile(dir.file("everything.bfd"), kEverything);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = good;
        const auto at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        writeFile(dir.file("broken.bfd"), text);
        World w;
        // Loading the full file first shows that a broken load clears lists that were filled and
        // keeps the snow settings from before.
        ASSERT_EQ(w.load(dir.file("everything.bfd")), kLoadOk);
        EXPECT_EQ(w.load(dir.file("broken.bfd")), kLoadBroken);
        EXPECT_TRUE(w.empty());
        EXPECT_EQ(w.settings.alliedFlags, 2);
        EXPECT_EQ(w.settings.weatherType, 2);
        EXPECT_EQ(w.settings.themeDirectory, "Graphics/snow");
    }
    // The untouched base file and the limits themselves are fine.
    for (const std::string& theme : {std::string("Graphics/default"), std::string(255, 'g'),
                                     std::string("Graphics/..x/y.."), std::string("a/./b")}) {
        std::string text = good;
        text.replace(text.find("Graphics/default"), 16, theme);
        writeFile(dir.file("fine.bfd"), text);
        World w;
        EXPECT_EQ(w.load(dir.file("fine.bfd")), kLoadOk) << theme;
        EXPECT_EQ(w.settings.themeDirectory, theme);
        EXPECT_EQ(w.terrain.polygonCount(), 1);
    }
}

// Collects the names in a directory, used to show that a save leaves no other file behind.
// Iteration order is not fixed, so callers compare a single name, a count or a sorted list.
std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(BattlefieldFile, FailedSaveKeepsThePreviousFile) {
    TempDir dir;
    World w;
    buildEverything(w);
    // A save into a missing directory fails.
    EXPECT_FALSE(w.save(dir.file("no/such/dir/a.bfd")));

    const std::string target = dir.file("a.bfd");
    writeFile(target, "previous");
    // Limit the file size so that the write itself fails half-way.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = w.save(target);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(readFile(target), "previous");
    // Only the target remains, so nothing written half-way stays in the directory.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.bfd"});

    // A target that cannot be replaced.
    std::filesystem::create_directory(dir.file("taken.bfd"));
    EXPECT_FALSE(w.save(dir.file("taken.bfd")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("taken.bfd")));
    // a.bfd and the taken directory, nothing more.
    EXPECT_EQ(namesIn(dir.path()).size(), 2u);

    // With the limit restored, the same save replaces "previous".
    ASSERT_TRUE(w.save(target));
    EXPECT_EQ(readFile(target), kEverything);
}

TEST(BattlefieldFile, SaveKeepsTheReplacedFilesModeAndWritesThroughLinks) {
    namespace fs = std::filesystem;
    TempDir dir;
    World w;
    buildEverything(w);

    const std::string privateMap = dir.file("private.bfd");
    writeFile(privateMap, "previous");
    // Mode 0600 before the save must still be 0600 after it.
    fs::permissions(privateMap, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(w.save(privateMap));
    EXPECT_EQ(readFile(privateMap), kEverything);
    EXPECT_EQ(fs::status(privateMap).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // A read-only map is refused as an ordinary write to it would be.
    const std::string readOnly = dir.file("readonly.bfd");
    writeFile(readOnly, "previous");
    // 0440 gives the owner no write permission.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_FALSE(w.save(readOnly));
    EXPECT_EQ(readFile(readOnly), "previous");

    // A link keeps pointing at its target, which gets the new contents.
    fs::create_directory(dir.file("real"));
    writeFile(dir.file("real/target.bfd"), "previous");
    // The link's target is resolved relative to the link's own directory.
    fs::create_symlink("real/target.bfd", dir.file("link.bfd"));
    ASSERT_TRUE(w.save(dir.file("link.bfd")));
    EXPECT_TRUE(fs::is_symlink(dir.file("link.bfd")));
    EXPECT_EQ(readFile(dir.file("real/target.bfd")), kEverything);

    // A name as long as the file system allows still saves.
    const std::string longName = dir.file(std::string(251, 'm') + ".bfd");
    // 251 letters plus ".bfd" make 255 characters.
    ASSERT_TRUE(w.save(longName));
    EXPECT_EQ(readFile(longName), kEverything);

    std::vector<std::string> names = namesIn(dir.path());
    std::sort(names.begin(), names.end());
    // The sorted listing holds only the files the test made, with nothing left over from any save.
    EXPECT_EQ(names, (std::vector<std::string>{"link.bfd", longName.substr(dir.path().size() + 1),
                                               "private.bfd", "readonly.bfd", "real"}));
}

TEST(BattlefieldFile, SaveRefusesAThemeDirectoryThatWouldNotReadBack) {
    TempDir dir;
    const std::string target = dir.file("a.bfd");
    // Each of these would read back differently or be refused on load. A leading digit joins the
    // weather number, and a blank or tab ends the token. An empty name is missing, and the
    // absolute, climbing and 256-character names are refused as in the broken-file test.
    const std::vector<std::string> themes = {"2Graphics/x", "Graphics/my theme", "Graphics/tab\tx",    "",
                                             "/etc",        "Graphics/../x",     std::string(256, 'g')};
    for (const std::string& theme : themes) {
        SCOPED_TRACE(theme);
        writeFile(target, "previous");
        World w;
        buildEverything(w);
        w.settings.themeDirectory = theme;
        EXPECT_FALSE(w.save(target));
        EXPECT_EQ(readFile(target), "previous");
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.bfd"});
    }
    World w;
    buildEverything(w);
    // A digit that is not the first character is fine, and the weather type reads back intact.
    w.settings.themeDirectory = "Graphics/x2";
    ASSERT_TRUE(w.save(target));
    World again;
    ASSERT_EQ(again.load(target), kLoadOk);
    EXPECT_EQ(again.settings.themeDirectory, "Graphics/x2");
    EXPECT_EQ(again.settings.weatherType, 2);
}

// A file over kMaxBattlefieldFileBytes is broken even with well-formed tokens: the lists are
// emptied and the settings kept. A file exactly at the limit loads.
TEST(BattlefieldFile, FileLargerThanAnyBattlefieldIsBrokenUnread) {
    TempDir dir;
    writeFile(dir.file("a.bfd"), kEverything);
    World w;
    ASSERT_EQ(w.load(dir.file("a.bfd")), kLoadOk);
    // A well-formed battlefield padded with blanks to one byte past the limit.
    std::string padded = kEverything;
    // The reader accepts trailing blanks, so only the size decides the outcome.
    padded.resize(kMaxBattlefieldFileBytes + 1, ' ');
    writeFile(dir.file("huge.bfd"), padded);
    EXPECT_EQ(w.load(dir.file("huge.bfd")), kLoadBroken);
    EXPECT_TRUE(w.empty());
    EXPECT_EQ(w.settings.themeDirectory, "Graphics/snow");
    padded.resize(kMaxBattlefieldFileBytes);
    writeFile(dir.file("largest.bfd"), padded);
    EXPECT_EQ(w.load(dir.file("largest.bfd")), kLoadOk);
}

}  // namespace
}  // namespace world
