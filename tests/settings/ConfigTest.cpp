/*
 * Checks the three readers of the six-value settings file (width, height, fullscreen, filter, WSAD
 * keys, music) against one table of inputs, and checks the writer's exact bytes and its failures.
 * It also checks both under a global locale and under a file size limit. ConfigFileTest gives
 * every test a fresh directory, and its path, write and contents helpers set the file's bytes
 * before a reader runs and compare what a writer leaves. Each reader case holds the file's text,
 * or no file, next to what the game, editor and tool readers should return, so one loop runs all
 * three on the same bytes.
 */
#include "app/Config.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <locale>
#include <optional>
#include <sstream>
#include <string>

#include "platform/Keyboard.h"

namespace {

namespace fs = std::filesystem;

// Each test works in its own scratch directory, removed afterwards.
class ConfigFileTest : public ::testing::Test {
  protected:
    // The process id and test name keep separate runs and tests out of each other's directories;
    // removing first clears what an earlier aborted run left behind.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("velmora_settings_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path() const { return (dir_ / "config.cfg").string(); }
    // The temporary stream closes at the end of the statement, so the bytes are on disk before a
    // reader opens the file; binary mode keeps "\r\n" in the text as written.
    void write(const std::string& text) const { std::ofstream(path(), std::ios::binary) << text; }
    // Reads the whole file byte for byte so a writer's output, trailing space included, can be
    // compared exactly.
    std::string contents() const {
        std::ifstream in(path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
};

constexpr int kPoint = 1;
constexpr int kLinear = 2;

// One reader's expected result: filter is kPoint or kLinear, and wsad picks which of the two key
// sets expectGame checks.
struct GameExpect {
    int width, height;
    bool fullscreen;
    int filter;
    bool wsad;
    bool music;
};

// The tool reader's expectation is a ConfigValues because that reader keeps bilinear as a bool
// rather than a filter number.
struct ReaderCase {
    const char* name;
    std::optional<std::string> file;  // nothing: no file at all
    GameExpect game;
    GameExpect editor;  // music is never read and keeps its default
    app::ConfigValues tool;
};

void expectGame(const app::GameConfig& c, const GameExpect& e) {
    EXPECT_EQ(c.width, e.width);
    EXPECT_EQ(c.height, e.height);
    EXPECT_EQ(c.fullscreen, e.fullscreen);
    EXPECT_EQ(c.textureFilter, e.filter);
    // WSAD means the upper-case letter keys; otherwise the four arrow keys from platform::vk.
    if (e.wsad) {
        EXPECT_EQ(c.keyLeft, 'A');
        EXPECT_EQ(c.keyRight, 'D');
        EXPECT_EQ(c.keyDown, 'S');
        EXPECT_EQ(c.keyUp, 'W');
    } else {
        EXPECT_EQ(c.keyLeft, platform::vk::Left);
        EXPECT_EQ(c.keyRight, platform::vk::Right);
        EXPECT_EQ(c.keyDown, platform::vk::Down);
        EXPECT_EQ(c.keyUp, platform::vk::Up);
    }
    EXPECT_EQ(c.music, e.music);
}

void expectTool(const app::ConfigValues& v, const app::ConfigValues& e) {
    EXPECT_EQ(v.width, e.width);
    EXPECT_EQ(v.height, e.height);
    EXPECT_EQ(v.fullscreen, e.fullscreen);
    EXPECT_EQ(v.bilinear, e.bilinear);
    EXPECT_EQ(v.wsad, e.wsad);
    EXPECT_EQ(v.music, e.music);
}

// A missing, empty or at-first-value unreadable file gives these for game and editor; the tool's
// default-constructed values are the same 800, 600 and all on, as the writer test's first row
// shows.
constexpr GameExpect kGameDefaults{800, 600, true, kLinear, true, true};
constexpr app::ConfigValues kToolDefaults{};

// Every row follows one rule: values are read in order, and the first that fails to extract or
// falls outside its accepted values leaves itself and all later ones at their defaults. For
// example, "1024 768 2 0 0 0" stops at the 2 because fullscreen accepts only 0 or 1, so filter,
// WSAD and music keep their defaults.
const ReaderCase kReaderCases[] = {
    {"missing file", std::nullopt, kGameDefaults, kGameDefaults, kToolDefaults},
    {"empty file", "", kGameDefaults, kGameDefaults, kToolDefaults},
    {"only white space", " \n\t\n", kGameDefaults, kGameDefaults, kToolDefaults},
    {"all off",
     "640 480 0 0 0 0 ",
     {640, 480, false, kPoint, false, false},
     {640, 480, false, kPoint, false, true},
     {640, 480, false, false, false, false}},
    {"five values, music keeps its default",
     "1024 768 1 1 1",
     {1024, 768, true, kLinear, true, true},
     {1024, 768, true, kLinear, true, true},
     {1024, 768, true, true, true, true}},
    {"fullscreen 2 stops every reader at the third value",
     "1024 768 2 0 0 0",
     {1024, 768, true, kLinear, true, true},
     {1024, 768, true, kLinear, true, true},
     {1024, 768, true, true, true, true}},
    // The game and editor take any integer for bilinear and WSAD; the dialog's boolean
    // extraction stops at the 5.
    {"bilinear 5 and WSAD 7",
     "800 600 1 5 7 0",
     {800, 600, true, kLinear, true, false},
     {800, 600, true, kLinear, true, true},
     {800, 600, true, true, true, true}},
    {"bilinear 0 with WSAD 7",
     "800 600 0 0 7 0",
     {800, 600, false, kPoint, true, false},
     {800, 600, false, kPoint, true, true},
     {800, 600, false, false, true, true}},
    {"one value per line",
     "640\n480\n0\n1\n0\n0\n",
     {640, 480, false, kLinear, false, false},
     {640, 480, false, kLinear, false, true},
     {640, 480, false, true, false, false}},
    {"windows line ends and tabs",
     "1280\r\n1024\t1\r\n0 1 0\r\n",
     {1280, 1024, true, kPoint, true, false},
     {1280, 1024, true, kPoint, true, true},
     {1280, 1024, true, false, true, false}},
    {"stops at a word part-way",
     "640 480 0 zero 0 0",
     {640, 480, false, kLinear, true, true},
     {640, 480, false, kLinear, true, true},
     {640, 480, false, true, true, true}},
    {"truncated after the height",
     "640 480",
     {640, 480, true, kLinear, true, true},
     {640, 480, true, kLinear, true, true},
     {640, 480, true, true, true, true}},
    {"bad width keeps every default", "wide 480 0 0 0 0", kGameDefaults, kGameDefaults, kToolDefaults},
    {"width out of int range", "99999999999 480 0 0 0 0", kGameDefaults, kGameDefaults, kToolDefaults},
    {"no range check on width and height",
     "-5 0 1 1 1 1",
     {-5, 0, true, kLinear, true, true},
     {-5, 0, true, kLinear, true, true},
     {-5, 0, true, true, true, true}},
    {"music 3 keeps the default",
     "800 600 0 0 0 3",
     {800, 600, false, kPoint, false, true},
     {800, 600, false, kPoint, false, true},
     {800, 600, false, false, false, true}},
    {"extra values after the sixth are ignored",
     "640 480 1 1 0 0 7 junk",
     {640, 480, true, kLinear, false, false},
     {640, 480, true, kLinear, false, true},
     {640, 480, true, true, false, false}},
};

TEST_F(ConfigFileTest, EveryReaderFollowsTheStopAtFirstFailureRule) {
    for (const auto& c : kReaderCases) {
        SCOPED_TRACE(c.name);
        // Removing first gives the missing-file row no file and every other row a fresh one;
        // fs::remove on an absent path just returns false.
        fs::remove(path());
        if (c.file) {
            write(*c.file);
        }
        // All three readers get the same bytes, so a difference between a row's expectations comes
        // only from how each reader extracts its values.
        expectGame(app::readConfig(path()), c.game);
        expectGame(app::readEditorConfig(path()), c.editor);
        expectTool(app::readConfigValues(path()), c.tool);
    }
}

TEST_F(ConfigFileTest, ReadersIgnoreAGlobalLocaleWithDigitGrouping) {
    // A locale that groups digits would read "1280" differently or accept "1,280".
    struct Grouping : std::numpunct<char> {
        char do_thousands_sep() const override { return ','; }
        std::string do_grouping() const override { return "\3"; }
    };
    // std::locale takes ownership of the new facet; the old global locale is kept so it can be put
    // back before the checks.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Grouping));
    write("1,280 1024 0 0 0 0");
    // Reading ends after width 1, so the game's height keeps its default and nothing after the
    // comma is used.
    const auto game = app::readConfig(path());
    const auto tool = app::readConfigValues(path());
    app::ConfigValues v;
    v.width = 1280;
    v.height = 1024;
    // The writer runs under the same grouping locale and must still write 1280 with no separator.
    const bool written = app::writeConfigValues(v, path());
    std::locale::global(previous);
    EXPECT_EQ(game.width, 1);  // the comma ends the number
    EXPECT_EQ(game.height, 600);
    EXPECT_EQ(tool.width, 1);
    EXPECT_TRUE(written);
    EXPECT_EQ(contents(), "1280 1024 1 1 1 1 ");
}

// Booleans are written as 0 or 1, and each row is read back to prove the tool reader returns the
// values that were written.
TEST_F(ConfigFileTest, WriterWritesEachValueFollowedByOneSpace) {
    struct WriteCase {
        app::ConfigValues values;
        const char* bytes;
    };
    const WriteCase cases[] = {
        {{}, "800 600 1 1 1 1 "},
        {{640, 480, false, false, false, false}, "640 480 0 0 0 0 "},
        {{1280, 1024, true, false, true, false}, "1280 1024 1 0 1 0 "},
        {{800, 600, true, true, false, true}, "800 600 1 1 0 1 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        ASSERT_TRUE(app::writeConfigValues(c.values, path()));
        EXPECT_EQ(contents(), c.bytes);
        expectTool(app::readConfigValues(path()), c.values);
    }
}

TEST_F(ConfigFileTest, WriterTruncatesALongerFile) {
    // The writer replaces the whole file, so nothing of the longer old text remains after the new
    // trailing space.
    write("1024 768 0 0 0 0 and a long tail of old text\n");
    ASSERT_TRUE(app::writeConfigValues({}, path()));
    EXPECT_EQ(contents(), "800 600 1 1 1 1 ");
}

TEST_F(ConfigFileTest, WriterReportsFailures) {
    // A directory in the file's place cannot be opened for writing.
    fs::create_directory(path());
    EXPECT_FALSE(app::writeConfigValues({}, path()));
    // A failed write leaves the directory in place.
    EXPECT_TRUE(fs::is_directory(path()));
    // A device that is always full opens but refuses the bytes.
    if (fs::exists("/dev/full")) {
        EXPECT_FALSE(app::writeConfigValues({}, "/dev/full"));
    }
    // A missing directory.
    EXPECT_FALSE(app::writeConfigValues({}, (dir_ / "no-such-dir" / "config.cfg").string()));
}

TEST_F(ConfigFileTest, WriterOnAFullDiskLeavesTheOldFileWholeAndNoDebris) {
    write("1024 768 0 0 0 0 ");
    // Owner read and write only, so the final check can tell whether a successful write keeps the
    // file's permissions.
    fs::permissions(path(), fs::perms::owner_read | fs::perms::owner_write);
    // A file size limit makes the write fail part-way, as a full disk does.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; ignoring it turns
    // the overrun into a write error the writer can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Five bytes is less than the 16 of "800 600 1 1 1 1 ", so the write fails part-way.
    small.rlim_cur = 5;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = app::writeConfigValues({}, path());
    // Limit and handler are restored straight after the call, before any check, so later tests run
    // without them.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    // The old bytes survive whole and the directory holds only the settings file, so no partial or
    // temporary file is left behind.
    EXPECT_EQ(contents(), "1024 768 0 0 0 0 ");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

    // With room, the same bytes as ever, and the file keeps its permissions.
    ASSERT_TRUE(app::writeConfigValues({}, path()));
    EXPECT_EQ(contents(), "800 600 1 1 1 1 ");
    EXPECT_EQ(fs::status(path()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// For the readers, a directory at the settings path counts as a missing file.
TEST_F(ConfigFileTest, ADirectoryInPlaceOfTheFileReadsAsDefaults) {
    fs::create_directory(path());
    expectGame(app::readConfig(path()), kGameDefaults);
    expectTool(app::readConfigValues(path()), kToolDefaults);
}

}  // namespace
