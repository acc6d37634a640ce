/*
 * Each test gets a fresh scratch folder to check the platform file helpers. readRegularFile reads
 * only regular files up to a byte limit and leaves its output string alone when it refuses.
 * replaceFile writes through symbolic links, dangling ones included, and fails on a link loop.
 * replaceLinkWithFile swaps a link for a plain file without touching what the link pointed at.
 * Tests count the folder's entries afterwards, so a temporary file left by a save would show up as
 * one too many.
 */
#include "platform/SafeFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

class SafeFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's own name keep folders apart between tests and between runs
        // in parallel; anything left from an earlier run is removed first.
        dir_ = fs::temp_directory_path() / ("velmora_safefile_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // Reads the whole file as bytes; a missing file gives an empty string.
    static std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    fs::path dir_;
};

TEST_F(SafeFileTest, ReadsOnlyRegularFilesWithinTheLimit) {
    std::ofstream(path("a.txt")) << "12345";
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    std::string text = "untouched";
    // A pipe, a folder and a missing path are all refused the same way, so a read never blocks on
    // a pipe or lists a folder.
    EXPECT_EQ(platform::readRegularFile(path("pipe"), 100, text), platform::ReadResult::CannotOpen);
    EXPECT_EQ(platform::readRegularFile(dir_.string(), 100, text), platform::ReadResult::CannotOpen);
    EXPECT_EQ(platform::readRegularFile(path("missing"), 100, text), platform::ReadResult::CannotOpen);
    // The limit is inclusive: five bytes fail with a limit of 4 and pass with a limit of 5.
    EXPECT_EQ(platform::readRegularFile(path("a.txt"), 4, text), platform::ReadResult::TooLarge);
    // A refused read must not leave partial content in the caller's string.
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(platform::readRegularFile(path("a.txt"), 5, text), platform::ReadResult::Ok);
    EXPECT_EQ(text, "12345");
}

TEST_F(SafeFileTest, ReplacingFollowsLinksEvenDanglingOnesAndRefusesLoops) {
    // A link to a file not made yet: the save creates the target and the link stays.
    fs::create_symlink("made.txt", path("link"));
    // The link is relative, so made.txt is created beside it in the scratch folder.
    ASSERT_TRUE(platform::replaceFile(path("link"), "new"));
    EXPECT_TRUE(fs::is_symlink(path("link")));
    EXPECT_EQ(read(path("made.txt")), "new");

    fs::create_symlink("loop-b", path("loop-a"));
    fs::create_symlink("loop-a", path("loop-b"));
    EXPECT_FALSE(platform::replaceFile(path("loop-a"), "x"));
    EXPECT_TRUE(fs::is_symlink(path("loop-a")));
    // The four entries are link, made.txt, loop-a and loop-b, so the failed save into the loop
    // left no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 4);
}

TEST_F(SafeFileTest, ReplacingALinkItselfNeverTouchesItsTarget) {
    fs::create_directory(dir_ / "shipped");
    std::ofstream(path("shipped/map.bfd")) << "shipped";
    fs::create_directory(dir_ / "Maps");
    fs::create_symlink(dir_ / "shipped" / "map.bfd", path("Maps/map.bfd"));
    fs::create_symlink("nowhere.bfd", path("Maps/dangling.bfd"));
    std::ofstream(path("Maps/own.bfd")) << "own";

    // The shipped file keeps its text; only the name in Maps now holds a file of its own.
    ASSERT_TRUE(platform::replaceLinkWithFile(path("Maps/map.bfd"), "mine"));
    EXPECT_FALSE(fs::is_symlink(path("Maps/map.bfd")));
    EXPECT_EQ(read(path("Maps/map.bfd")), "mine");
    EXPECT_EQ(read(path("shipped/map.bfd")), "shipped");
    ASSERT_TRUE(platform::replaceLinkWithFile(path("Maps/dangling.bfd"), "d"));
    // A dangling link is replaced in place; its target name is never created.
    EXPECT_FALSE(fs::exists(path("Maps/nowhere.bfd")));
    EXPECT_EQ(read(path("Maps/dangling.bfd")), "d");
    // Not a link: refused, and left alone.
    EXPECT_FALSE(platform::replaceLinkWithFile(path("Maps/own.bfd"), "x"));
    EXPECT_FALSE(platform::replaceLinkWithFile(path("Maps/missing.bfd"), "x"));
    EXPECT_EQ(read(path("Maps/own.bfd")), "own");
    EXPECT_FALSE(fs::exists(path("Maps/missing.bfd")));
    // No temporary file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "Maps"), fs::directory_iterator()), 3);
}

}  // namespace
