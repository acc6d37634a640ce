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
