#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/FileSearch.h"

namespace fs = std::filesystem;

class FileSearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("velmora_fs_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "sub.bfd");
        for (const char* name : {"b.bfd", "A.BFD", "c.txt", "alpha.bfd", "x.bfdx"})
            std::ofstream(dir / name) << "1";
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(FileSearchTest, MatchesPatternIgnoringCaseSortedAndSkipsDirectories) {
    auto names = platform::findFiles((dir / "*.bfd").string());
    EXPECT_EQ(names, (std::vector<std::string>{"A.BFD", "alpha.bfd", "b.bfd"}));
}

TEST_F(FileSearchTest, QuestionMarkAndMissingDirectory) {
    EXPECT_EQ(platform::findFiles((dir / "?.txt").string()), std::vector<std::string>{"c.txt"});
    EXPECT_TRUE(platform::findFiles((dir / "nowhere" / "*").string()).empty());
}

// The per-user folder links each shipped map beside the user's own files: a link to a file is
// found like the file, a link whose target is gone is not.
TEST_F(FileSearchTest, LinksToFilesAreFoundAndDanglingOnesAreNot) {
    fs::create_symlink(dir / "b.bfd", dir / "shipped.bfd");
    fs::create_symlink(dir / "gone.bfd", dir / "stale.bfd");
    fs::create_directory_symlink(dir / "sub.bfd", dir / "folder.bfd");
    EXPECT_EQ(platform::findFiles((dir / "*.bfd").string()),
              (std::vector<std::string>{"A.BFD", "alpha.bfd", "b.bfd", "shipped.bfd"}));
}
