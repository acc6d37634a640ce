/*
 * Tests MapCycle, mapListingLine and listMapFiles against real files in a scratch directory.
 * MapCycle takes a glob pattern; firstMap and nextMap walk the matching names and wrap around, and
 * the expectations put a.bfd ahead of B.bfd. The listing functions join the quoted names into one
 * log line that is cut short when it grows too long.
 */
#include "world/MapListing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TempDir.h"

namespace world {
namespace {

using testing::TempDir;
using testing::writeFile;

TEST(MapCycle, CyclesThroughTheBattlefieldFilesInListingOrder) {
    TempDir dir;
    writeFile(dir.file("B.bfd"), "");
    writeFile(dir.file("a.bfd"), "");
    writeFile(dir.file("c.txt"), "");
    writeFile(dir.file("d.bfd.bak"), "");
    MapCycle cycle(dir.path() + "/*.bfd");
    EXPECT_EQ(cycle.firstMap(), "a.bfd");
    EXPECT_EQ(cycle.nextMap(), "B.bfd");
    // After the last match the cycle wraps to the first again.
    EXPECT_EQ(cycle.nextMap(), "a.bfd");
    EXPECT_EQ(cycle.nextMap(), "B.bfd");
    // A file added later shows up once the search starts over.
    writeFile(dir.file("C.bfd"), "");
    // C.bfd was written after B.bfd was returned, so the restarted search finds three files.
    EXPECT_EQ(cycle.nextMap(), "a.bfd");
    EXPECT_EQ(cycle.nextMap(), "B.bfd");
    EXPECT_EQ(cycle.nextMap(), "C.bfd");
}

TEST(MapCycle, OneFileRepeatsAndNoFilesSayNoMaps) {
    TempDir dir;
    MapCycle empty(dir.path() + "/*.bfd");
    // A directory that does not exist gives the same answers as an empty one.
    MapCycle missing(dir.path() + "/nowhere/*.bfd");
    for (MapCycle* cycle : {&empty, &missing}) {
        EXPECT_EQ(cycle->firstMap(), "No maps in directory....");
        EXPECT_EQ(cycle->nextMap(), "No maps in directory....");
        EXPECT_EQ(cycle->nextMap(), "No maps in directory....");
    }
    writeFile(dir.file("only.bfd"), "");
    // A cycle that reported no maps finds a file on its next call, and a single file repeats on
    // every call.
    EXPECT_EQ(empty.nextMap(), "only.bfd");
    EXPECT_EQ(empty.nextMap(), "only.bfd");
    EXPECT_EQ(empty.firstMap(), "only.bfd");
}

// Collects each line handed to addLine so the output of listMapFiles can be compared.
struct FakeLog {
    std::vector<std::string> lines;
    void addLine(const char* text) { lines.emplace_back(text); }
};

TEST(MapListing, OneLineOfQuotedNames) {
    TempDir dir;
    // An empty listing has its own message, worded differently from MapCycle's.
    EXPECT_EQ(mapListingLine(dir.path() + "/*.bfd"), "No files in directory");
    writeFile(dir.file("b.bfd"), "");
    writeFile(dir.file("a.bfd"), "");
    writeFile(dir.file("notes.txt"), "");
    // Each name is quoted and followed by two spaces, the last one included.
    EXPECT_EQ(mapListingLine(dir.path() + "/*.bfd"), "'a.bfd'  'b.bfd'  ");

    // The editor lists its working directory.
    char previous[4096];
    // listMapFiles reads the working directory, so the test moves into the scratch directory and
    // moves back before checking.
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    FakeLog log;
    listMapFiles(log);
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(log.lines, std::vector<std::string>{"'a.bfd'  'b.bfd'  "});
}

TEST(MapListing, LongListingIsCutAtWholeNamesWithinALogLine) {
    TempDir dir;
    // 20 names of 20 characters make 480 characters of listing.
    for (int i = 0; i < 20; ++i) {
        writeFile(dir.file("battlefield_" + std::to_string(10 + i) + "abc.bfd"), "");
    }
    const std::string line = mapListingLine(dir.path() + "/*.bfd");
    EXPECT_LE(line.size(), kListingLineMaxLength);
    // 10 entries of 24 characters fit in 255, with room for the mark.
    const std::string first = "'battlefield_10abc.bfd'  ";
    EXPECT_EQ(line.substr(0, first.size()), first);
    // Each entry is 25 characters (21 of name, two quotes, two spaces), so ten whole entries and
    // the three-dot mark make 253.
    EXPECT_EQ(line.size(), 10 * first.size() + 3);
    EXPECT_EQ(line.substr(line.size() - 3), "...");
    // The cut falls after the whole tenth entry, so the mark follows its two spaces with no
    // partial name.
    EXPECT_NE(line.find("'battlefield_19abc.bfd'  ..."), std::string::npos);

    // A single name too long for a line is still cut within it.
    TempDir other;
    // This name, quoted and spaced, is 258 characters, so even the first entry cannot be kept
    // whole.
    writeFile(other.file(std::string(250, 'n') + ".bfd"), "");
    EXPECT_LE(mapListingLine(other.path() + "/*.bfd").size(), kListingLineMaxLength);
}

}  // namespace
}  // namespace world
