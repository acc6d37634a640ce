/*
 * Tests how the per-user data folder is built and chosen: refreshUserFolder fills a folder with
 * links to an installed data tree, chooseWorkingFolder decides where the program runs, and
 * holdsGameData and installedDataDir are checked alongside. Each test starts with an installed
 * tree under a fresh temporary root and an empty home, which TearDown removes. The tests assert
 * that shipped entries are linked and never copied, that the Maps folder is real so the user's own
 * maps can sit beside linked ones, that a later refresh follows a moved install while keeping the
 * user's files, and that failures name the path.
 */
#include "app/DataFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Parent folders are made first so any nested path can be written in one call; binary mode keeps
// the bytes exact for the comparisons.
void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Opening a link reads its target, so a linked map reads back as the shipped file's bytes.
std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// An installed tree <root>/usr/{bin/velmora, share/velmora/...} and an empty home.
class DataFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place inside the string's buffer, which is why
        // the pattern is kept in a mutable std::string.
        std::string pattern = (fs::temp_directory_path() / "velmora-startup-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        install(root_ / "usr");
        fs::create_directories(home());
    }
    void TearDown() override { fs::remove_all(root_); }

    // Takes a prefix so a test can lay a second install elsewhere, such as under opt or under the
    // home's .local.
    void install(const fs::path& prefix) {
        write(prefix / "bin" / "velmora", "program");
        const fs::path data = prefix / "share" / "velmora";
        write(data / "Graphics" / "default" / "grass.bmp", "grass");
        write(data / "sfx" / "shot.wav", "shot");
        write(data / "Maps" / "Tundra.bfd", "tundra");
        write(data / "Maps" / "Jungle.bfd", "jungle");
        write(data / "menu1.bfd", "menu");
        // A data tree copied from a developer's build may carry his settings.
        write(data / "config.cfg", "1024 768 0 1 1 1 ");
    }

    fs::path home() const { return root_ / "home"; }
    fs::path data() const { return root_ / "usr" / "share" / "velmora"; }
    // The per-user folder the tests expect refreshUserFolder to fill and chooseWorkingFolder to
    // pick when the home is used.
    fs::path user() const { return home() / ".local" / "share" / "velmora"; }

    fs::path root_;
};

TEST_F(DataFolder, AFirstStartLinksEveryShippedEntryWithoutCopyingAny) {
    std::string error;
    ASSERT_TRUE(app::refreshUserFolder(data(), user(), error)) << error;

    for (const char* name : {"Graphics", "sfx", "menu1.bfd"}) {
        ASSERT_TRUE(fs::is_symlink(user() / name)) << name;
        EXPECT_EQ(fs::read_symlink(user() / name), data() / name);
    }
    // symlink_status is used so a link to a directory would fail here: Maps must be a real folder.
    ASSERT_TRUE(fs::is_directory(fs::symlink_status(user() / "Maps")));
    for (const char* map : {"Tundra.bfd", "Jungle.bfd"}) {
        ASSERT_TRUE(fs::is_symlink(user() / "Maps" / map)) << map;
        EXPECT_EQ(read(user() / "Maps" / map), read(data() / "Maps" / map));
    }
    EXPECT_EQ(read(user() / "Graphics" / "default" / "grass.bmp"), "grass");
    // The shipped config.cfg must not reach the user, not even as a dangling link, which
    // symlink_status would still report.
    EXPECT_FALSE(fs::exists(fs::symlink_status(user() / "config.cfg")));
    // Nothing but links and the Maps folder: no copies.
    for (const auto& entry : fs::recursive_directory_iterator(user()))
        EXPECT_TRUE(entry.is_symlink() || entry.path() == user() / "Maps") << entry.path();
    EXPECT_TRUE(app::holdsGameData(user()));
}

TEST_F(DataFolder, AnUpdateIsSeenAndTheUsersFilesAreKept) {
    std::string error;
    ASSERT_TRUE(app::refreshUserFolder(data(), user(), error)) << error;
    write(user() / "config.cfg", "640 480 0 0 0 0 ");
    write(user() / "Maps" / "Mine.bfd", "mine");
    write(user() / "Saved.bfd", "saved");
    // The user's own map under a shipped name shadows the shipped one.
    fs::remove(user() / "Maps" / "Jungle.bfd");
    write(user() / "Maps" / "Jungle.bfd", "my jungle");

    // The newer install lands elsewhere, drops Tundra and adds Desert.
    fs::remove_all(root_ / "usr");
    install(root_ / "opt");
    const fs::path newer = root_ / "opt" / "share" / "velmora";
    fs::remove(newer / "Maps" / "Tundra.bfd");
    write(newer / "Maps" / "Desert.bfd", "desert");
    ASSERT_TRUE(app::refreshUserFolder(newer, user(), error)) << error;

    EXPECT_EQ(fs::read_symlink(user() / "Graphics"), newer / "Graphics");
    EXPECT_EQ(fs::read_symlink(user() / "menu1.bfd"), newer / "menu1.bfd");
    EXPECT_EQ(read(user() / "Maps" / "Desert.bfd"), "desert");
    EXPECT_FALSE(fs::exists(fs::symlink_status(user() / "Maps" / "Tundra.bfd")));
    EXPECT_EQ(read(user() / "config.cfg"), "640 480 0 0 0 0 ");
    EXPECT_EQ(read(user() / "Maps" / "Mine.bfd"), "mine");
    EXPECT_EQ(read(user() / "Saved.bfd"), "saved");
    EXPECT_FALSE(fs::is_symlink(user() / "Maps" / "Jungle.bfd"));
    EXPECT_EQ(read(user() / "Maps" / "Jungle.bfd"), "my jungle");
}

TEST_F(DataFolder, DeletingAnOwnCopyBringsTheShippedMapBackAtTheNextStart) {
    std::string error;
    ASSERT_TRUE(app::refreshUserFolder(data(), user(), error)) << error;
    // The editor saved over the link: the user's own copy now stands in for the shipped map.
    fs::remove(user() / "Maps" / "Tundra.bfd");
    write(user() / "Maps" / "Tundra.bfd", "my tundra");
    ASSERT_TRUE(app::refreshUserFolder(data(), user(), error)) << error;
    EXPECT_EQ(read(user() / "Maps" / "Tundra.bfd"), "my tundra");
    EXPECT_EQ(read(data() / "Maps" / "Tundra.bfd"), "tundra");

    // With the user's copy gone, the next refresh finds the name free and links the shipped map
    // again.
    fs::remove(user() / "Maps" / "Tundra.bfd");
    ASSERT_TRUE(app::refreshUserFolder(data(), user(), error)) << error;
    ASSERT_TRUE(fs::is_symlink(user() / "Maps" / "Tundra.bfd"));
    EXPECT_EQ(fs::read_symlink(user() / "Maps" / "Tundra.bfd"), data() / "Maps" / "Tundra.bfd");
}

TEST_F(DataFolder, InstalledUnderTheHomeTheDataFolderIsTheUsersOwn) {
    // Installing under home/.local puts real files inside user() itself, since installedDataDir of
    // that executable is user().
    install(home() / ".local");
    const fs::path executable = home() / ".local" / "bin" / "velmora";
    ASSERT_EQ(app::chooseWorkingFolder(root_, executable, nullptr, home().c_str()), user());
    std::string error;
    ASSERT_TRUE(app::refreshUserFolder(app::installedDataDir(executable), user(), error)) << error;
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(user() / "Graphics")));
    EXPECT_EQ(read(user() / "Maps" / "Tundra.bfd"), "tundra");
    // Here the shipped files are the folder's own, so the refresh must leave them as regular files
    // and not replace them with links.
    EXPECT_FALSE(fs::is_symlink(user() / "Maps" / "Tundra.bfd"));
}

TEST_F(DataFolder, AFolderThatCannotBeMadeIsReportedWithItsPath) {
    // A regular file where the share folder should be makes creating user() fail.
    write(home() / ".local" / "share", "a file where a folder should be");
    std::string error;
    EXPECT_FALSE(app::refreshUserFolder(data(), user(), error));
    EXPECT_NE(error.find(user().string()), std::string::npos) << error;
}

TEST_F(DataFolder, TheWorkingFolderDependsOnWhereTheProgramLivesAndWasStarted) {
    const fs::path installed = root_ / "usr" / "bin" / "velmora";
    const fs::path buildTree = root_ / "build" / "bin" / "game";
    write(buildTree, "program");
    write(root_ / "build" / "data" / "Graphics" / "x.bmp", "x");
    fs::create_directories(root_ / "build" / "data" / "Maps");
    const std::string xdg = (root_ / "xdg").string();
    const std::string homeText = home().string();
    struct Case {
        const char* what;
        fs::path current;
        fs::path executable;
        const char* xdgDataHome;
        const char* home;
        std::optional<fs::path> expected;
    };
    // An expected std::nullopt means chooseWorkingFolder picks no folder: with no XDG_DATA_HOME or
    // home, a start inside a data tree, a build tree's executable or an unknown executable.
    const Case cases[] = {
        {"installed, started in the home", home(), installed, nullptr, homeText.c_str(), user()},
        {"installed, XDG_DATA_HOME set", root_, installed, xdg.c_str(), homeText.c_str(),
         root_ / "xdg" / "velmora"},
        {"a relative XDG_DATA_HOME is ignored", root_, installed, "data", homeText.c_str(), user()},
        {"installed, started in a data folder", root_ / "build" / "data", installed, nullptr,
         homeText.c_str(), std::nullopt},
        {"installed, no home at all", root_, installed, nullptr, nullptr, std::nullopt},
        {"a build tree runs where it was started", home(), buildTree, nullptr, homeText.c_str(),
         std::nullopt},
        {"executable unknown", home(), fs::path(), nullptr, homeText.c_str(), std::nullopt},
    };
    // Each case prints its description when it fails, so one failing row does not hide the others.
    for (const Case& c : cases)
        EXPECT_EQ(app::chooseWorkingFolder(c.current, c.executable, c.xdgDataHome, c.home), c.expected)
            << c.what;

    // Started inside the per-user folder itself, it is still chosen, so each start refreshes it.
    std::string error;
    ASSERT_TRUE(app::refreshUserFolder(data(), user(), error)) << error;
    // The refreshed folder now holds game data, which is what the next check's start folder relies
    // on.
    ASSERT_TRUE(app::holdsGameData(user()));
    EXPECT_EQ(app::chooseWorkingFolder(user(), installed, nullptr, homeText.c_str()), user());
    EXPECT_EQ(app::installedDataDir(installed), data());
}

}  // namespace
