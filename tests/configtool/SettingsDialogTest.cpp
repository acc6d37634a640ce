/*
 * Unit tests for the settings dialog's logic, run without a display. Each test lays down or
 * removes config.cfg in its own temporary directory, opens a SettingsDialog on it, and feeds it
 * clicks and cancels. It then checks the checked buttons, the width, height and key scheme, the
 * outcome, and the exact bytes left on disk. The last two tests check how layout dialog units
 * round to pixels and which colours the drawn icon uses.
 */
#include "configtool/SettingsDialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "configtool/Icon.h"
#include "configtool/Layout.h"

namespace {

namespace fs = std::filesystem;
using configtool::SettingsDialog;
using namespace configtool;  // control ids
using Outcome = SettingsDialog::Outcome;

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The pid and the test name in the directory name keep concurrent runs and separate tests
        // from sharing a file; remove_all first clears whatever an interrupted earlier run left
        // there.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("velmora_configtool_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path() const { return (dir_ / "config.cfg").string(); }
    // remove_all comes first so a nullopt case leaves nothing at the path, including a directory
    // that a test placed there, which the ofstream could not replace.
    void setFile(const std::optional<std::string>& text) const {
        fs::remove_all(path());
        if (text) {
            std::ofstream(path(), std::ios::binary) << *text;
        }
    }
    // Returns nullopt when nothing exists at the path, so a case's optional input can be compared
    // directly with what is left: a missing file must stay missing.
    std::optional<std::string> file() const {
        if (!fs::exists(path())) {
            return std::nullopt;
        }
        std::ifstream in(path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The file is written before the dialog is constructed, and initialise() runs before the
    // dialog is returned, so every dialog starts from the state the case laid down.
    SettingsDialog open(const std::optional<std::string>& text) const {
        setFile(text);
        SettingsDialog dialog(path());
        dialog.initialise();
        return dialog;
    }

    fs::path dir_;
};

// Only the radio buttons and check boxes are polled; the push buttons kOk, kCancel and kDefaults
// are not in the list.
const int kButtons[] = {kRes640x480, kRes800x600, kRes1024x768, kBilinear,
                        kCursorKeys, kFullscreen, kWsadKeys,    kMusic};

// The set of checked buttons, so a failure prints the whole picture.
std::set<int> checkedOf(const SettingsDialog& d) {
    std::set<int> on;
    for (int id : kButtons) {
        if (d.isChecked(id)) {
            on.insert(id);
        }
    }
    return on;
}

// The state a missing file gives, as the first case below expects; the other tests reuse it.
const std::set<int> kDefaultChecks{kRes800x600, kBilinear, kFullscreen, kWsadKeys, kMusic};

TEST_F(DialogTest, InitialisesFromEachKindOfFile) {
    struct Case {
        const char* name;
        std::optional<std::string> file;
        std::set<int> checked;
        int width, height;
        bool wsad;
    };
    // File fields are read as width, height, fullscreen, bilinear, wsad, music. For "640 480 0 x 0
    // 0", 640, 480 and fullscreen 0 are taken, then "x" stops reading, so bilinear, wsad and music
    // keep their default (on).
    const Case cases[] = {
        {"missing file", std::nullopt, kDefaultChecks, 800, 600, true},
        {"all defaults", "800 600 1 1 1 1 ", kDefaultChecks, 800, 600, true},
        {"640x480 all off", "640 480 0 0 0 0 ", {kRes640x480, kCursorKeys}, 640, 480, false},
        {"1024x768",
         "1024 768 1 1 1 1 ",
         {kRes1024x768, kBilinear, kFullscreen, kWsadKeys, kMusic},
         1024,
         768,
         true},
        // An unusual resolution shows "800x600" but is kept.
        {"1280x1024 kept",
         "1280 1024 1 0 1 1 ",
         {kRes800x600, kFullscreen, kWsadKeys, kMusic},
         1280,
         1024,
         true},
        {"unreadable part-way",
         "640 480 0 x 0 0",
         {kRes640x480, kBilinear, kWsadKeys, kMusic},
         640,
         480,
         true},
        // Bilinear 5 is no boolean: it and everything after show their defaults.
        {"boolean other than 0 or 1",
         "1024 768 0 5 0 0",
         {kRes1024x768, kBilinear, kWsadKeys, kMusic},
         1024,
         768,
         true},
        {"640 with another height", "640 768 1 1 1 1", kDefaultChecks, 640, 768, true},
    };
    // Each case rewrites the file through open(), so no state carries from one case to the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsDialog d = open(c.file);
        EXPECT_EQ(checkedOf(d), c.checked);
        EXPECT_EQ(d.width(), c.width);
        EXPECT_EQ(d.height(), c.height);
        EXPECT_EQ(d.wsad(), c.wsad);
        EXPECT_TRUE(d.isOpen());
        EXPECT_EQ(file(), c.file) << "opening must not write";
    }
}

TEST_F(DialogTest, RadioGroupsKeepExactlyOneButtonChecked) {
    SettingsDialog d = open(std::nullopt);
    struct Step {
        int click;
        int resolution, width, height;
        int keys;
    };
    // The steps run on one dialog in order; each row gives the state expected after its click, on
    // top of all earlier clicks.
    const Step steps[] = {
        {kRes640x480, kRes640x480, 640, 480, kWsadKeys},
        {kRes640x480, kRes640x480, 640, 480, kWsadKeys},  // clicking the checked one keeps it
        {kRes1024x768, kRes1024x768, 1024, 768, kWsadKeys},
        {kCursorKeys, kRes1024x768, 1024, 768, kCursorKeys},
        {kCursorKeys, kRes1024x768, 1024, 768, kCursorKeys},
        {kRes800x600, kRes800x600, 800, 600, kCursorKeys},
        {kWsadKeys, kRes800x600, 800, 600, kWsadKeys},
        {kBilinear, kRes800x600, 800, 600, kWsadKeys},  // check boxes leave both groups alone
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.click);
        d.click(s.click);
        // Exactly one resolution button may be checked: the one named in the step.
        for (int id : {kRes640x480, kRes800x600, kRes1024x768}) {
            EXPECT_EQ(d.isChecked(id), id == s.resolution) << id;
        }
        EXPECT_EQ(d.isChecked(kCursorKeys), s.keys == kCursorKeys);
        EXPECT_EQ(d.isChecked(kWsadKeys), s.keys == kWsadKeys);
        EXPECT_EQ(d.wsad(), s.keys == kWsadKeys);
        EXPECT_EQ(d.width(), s.width);
        EXPECT_EQ(d.height(), s.height);
    }
}

// All three check boxes start checked because no file exists, so two clicks must bring each back
// and the final set must equal the defaults again.
TEST_F(DialogTest, CheckBoxesToggleThemselves) {
    SettingsDialog d = open(std::nullopt);
    for (int id : {kBilinear, kFullscreen, kMusic}) {
        SCOPED_TRACE(id);
        d.click(id);
        EXPECT_FALSE(d.isChecked(id));
        d.click(id);
        EXPECT_TRUE(d.isChecked(id));
    }
    EXPECT_EQ(checkedOf(d), kDefaultChecks);
}

// The file holds 1280x1024 with every switch off, so the Defaults reset to 800x600 with all on is
// visible, while the file bytes must stay as they were.
TEST_F(DialogTest, DefaultsRestoreTheInitialStateWithoutWriting) {
    SettingsDialog d = open("1280 1024 0 0 0 0 ");
    d.click(kRes640x480);
    d.click(kMusic);
    d.click(kDefaults);
    EXPECT_EQ(checkedOf(d), kDefaultChecks);
    EXPECT_EQ(d.width(), 800);
    EXPECT_EQ(d.height(), 600);
    EXPECT_TRUE(d.wsad());
    EXPECT_TRUE(d.isOpen());
    EXPECT_EQ(file(), "1280 1024 0 0 0 0 ");
}

TEST_F(DialogTest, OkWritesTheExactBytes) {
    struct Case {
        const char* name;
        std::optional<std::string> file;
        std::vector<int> clicks;
        std::string written;
    };
    // The expected bytes show the written form: six numbers, each followed by one space, with no
    // newline. In "1 5 7 0", the 5 stops reading at bilinear, so it and the two fields after it
    // take their default of 1.
    const Case cases[] = {
        {"no file", std::nullopt, {}, "800 600 1 1 1 1 "},
        {"unusual resolution written back", "1280 1024 1 1 1 1", {}, "1280 1024 1 1 1 1 "},
        {"resolution button replaces it", "1280 1024 1 1 1 1", {kRes800x600}, "800 600 1 1 1 1 "},
        {"defaults over another file", "640 480 0 0 0 0\n", {kDefaults}, "800 600 1 1 1 1 "},
        {"cursor keys", std::nullopt, {kCursorKeys}, "800 600 1 1 0 1 "},
        {"every switch off",
         std::nullopt,
         {kRes1024x768, kFullscreen, kBilinear, kCursorKeys, kMusic},
         "1024 768 0 0 0 0 "},
        {"file read as all off, kept", "640 480 0 0 0 0", {}, "640 480 0 0 0 0 "},
        {"a non-boolean switch reads as on", "800 600 1 5 7 0", {}, "800 600 1 1 1 1 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsDialog d = open(c.file);
        for (int id : c.clicks) {
            d.click(id);
        }
        d.click(kOk);
        EXPECT_EQ(d.outcome(), Outcome::Written);
        EXPECT_EQ(file(), c.written);
    }
}

TEST_F(DialogTest, CancelWritesNothing) {
    struct Case {
        const char* name;
        std::optional<std::string> file;
        std::vector<int> clicks;
        bool viaEscape;
    };
    // In the second case, cancel() is the path an Escape key takes, while the others press the
    // Cancel button.
    const Case cases[] = {
        {"no file stays absent", std::nullopt, {kRes640x480, kMusic}, false},
        {"music unchecked then Escape", "800 600 1 1 1 1 ", {kRes640x480, kMusic}, true},
        {"defaults then cancel", "640 480 0 0 0 0", {kDefaults}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsDialog d = open(c.file);
        for (int id : c.clicks) {
            d.click(id);
        }
        if (c.viaEscape) {
            d.cancel();
        } else {
            d.click(kCancel);
        }
        EXPECT_EQ(d.outcome(), Outcome::Cancelled);
        EXPECT_EQ(file(), c.file);
    }
}

TEST_F(DialogTest, AFailedWriteClosesTheDialogAndIsReported) {
    SettingsDialog d = open(std::nullopt);
    // The directory is created after open(), so initialise() saw no file and the failure comes
    // only from the write. The directory must still be there afterwards.
    fs::create_directory(path());  // nothing can open a directory for writing
    d.click(kOk);
    EXPECT_FALSE(d.isOpen());
    EXPECT_EQ(d.outcome(), Outcome::WriteFailed);
    EXPECT_TRUE(fs::is_directory(path()));
}

// After Cancel closes the dialog, OK, a radio click and cancel() must change nothing: the outcome
// stays Cancelled, the width stays 640, and the file is untouched.
TEST_F(DialogTest, AClosedDialogIgnoresFurtherInput) {
    SettingsDialog d = open("640 480 0 0 0 0 ");
    d.click(kCancel);
    d.click(kOk);
    d.click(kRes1024x768);
    d.cancel();
    EXPECT_EQ(d.outcome(), Outcome::Cancelled);
    EXPECT_EQ(file(), "640 480 0 0 0 0 ");
    EXPECT_EQ(d.width(), 640);
}

// From the figures below, x is scaled by 1.5 (123 gives 184.5) and y by 1.625 (87 gives 141.375),
// each rounded to the nearest pixel.
TEST(DialogLayout, DialogUnitsRoundToNearestPixel) {
    EXPECT_EQ(unitsToPixelsX(kDialogWidthUnits), 270);
    EXPECT_EQ(unitsToPixelsY(kDialogHeightUnits), 228);  // 227.5 rounds up
    EXPECT_EQ(unitsToPixelsX(123), 185);                 // 184.5 rounds up
    EXPECT_EQ(unitsToPixelsY(87), 141);                  // 141.375
    EXPECT_EQ(unitsToPixelsY(33), 54);                   // 53.625
    // Corners, not sizes, are converted: OK (123, 87, 50 × 14) spans pixels 185..260 × 141..164.
    const PixelRect ok = toPixels(kControls[0]);
    EXPECT_EQ(ok.x, 185);
    // The right edge, 173 units, gives 259.5, which rounds to 260; minus the rounded left edge
    // 185, that makes 75.
    EXPECT_EQ(ok.w, 75);
    EXPECT_EQ(ok.y, 141);
    EXPECT_EQ(ok.h, 23);
}

TEST(DialogIcon, BothSizesUseTheSixteenColoursOnATransparentGround) {
    for (int size : {32, 16}) {
        SCOPED_TRACE(size);
        const auto rgba = drawIcon(size);
        // drawIcon returns four bytes per pixel, in the order red, green, blue, alpha.
        ASSERT_EQ(rgba.size(), static_cast<std::size_t>(size * size * 4));
        std::set<std::uint32_t> colours;
        int opaque = 0;
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            // Alpha may only be fully clear or fully opaque.
            ASSERT_TRUE(rgba[i + 3] == 0 || rgba[i + 3] == 255);
            if (rgba[i + 3] == 0) {
                continue;
            }
            ++opaque;
            // Packs the pixel as 0xRRGGBB so it can be looked up in kIconPalette.
            const std::uint32_t c = (rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2];
            EXPECT_NE(std::find(kIconPalette.begin(), kIconPalette.end(), c), kIconPalette.end())
                << std::hex << c;
            colours.insert(c);
        }
        // A real picture: most of the square covered, several colours, corners clear.
        EXPECT_GT(opaque, size * size / 2);
        EXPECT_LT(opaque, size * size);
        EXPECT_GE(colours.size(), 4u);
        // Byte 3 is the alpha of the top-left pixel, the only corner actually checked.
        EXPECT_EQ(rgba[3], 0);
    }
}

}  // namespace
