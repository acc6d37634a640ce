/*
 * Tests the controls editor, which loads and saves a controls file holding only the bindings that
 * differ from a fixed set of defaults. An edit goes select an action, start capture on one of its
 * slots (first key, second key, controller), then capture an input; a capture outside that mode
 * does nothing. An input already bound to another battle action leaves the controls untouched
 * until keepOld or takeOver answers the pending conflict. A file that cannot be read is named in
 * problem() and leaves the defaults.
 */
#include "configtool/ControlsEditor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Keyboard.h"

using configtool::ControlsEditor;
using input::Action;
using input::DeviceInput;
using input::PadInput;

namespace {

// The tests rely on 'A' being bound to Walk left by these defaults.
const input::Controls kDefaults = input::defaultControls({'A', 'D', 'S', 'W'});
constexpr DeviceInput kF{DeviceInput::Kind::Key, 'F'};
constexpr DeviceInput kA{DeviceInput::Kind::Key, 'A'};
constexpr DeviceInput kMouseLeft{DeviceInput::Kind::Mouse, input::kMouseLeft};

struct EditorTest : ::testing::Test {
    // The random seed and the test's name make each test's file unique, so tests do not read each
    // other's saved controls.
    std::string path =
        (std::filesystem::temp_directory_path() /
         ("velmora_controls_editor_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
          ::testing::UnitTest::GetInstance()->current_test_info()->name()))
            .string();
    // Built after path, because members are initialized in declaration order and the editor needs
    // the finished path.
    ControlsEditor editor{path, kDefaults};
    void TearDown() override { std::filesystem::remove(path); }
    std::string file() const {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(EditorTest, ANewKeyReplacesTheChosenSlotAndIsSavedAlone) {
    editor.load();
    editor.select(static_cast<int>(Action::Fire));
    editor.capture(kF);  // not capturing: ignored
    EXPECT_EQ(editor.controls()[Action::Fire].device[0], kMouseLeft);
    editor.startCapture(ControlsEditor::kFirstKey);
    EXPECT_TRUE(editor.capturing());
    editor.capture(kF);
    EXPECT_FALSE(editor.capturing());
    EXPECT_EQ(editor.controls()[Action::Fire].device[0], kF);
    // Each row is the action's name, first key, second key and controller input, separated by
    // tabs, with "-" for an empty slot.
    EXPECT_EQ(editor.row(static_cast<int>(Action::Fire)), "Fire\tF\t-\tRT");
    ASSERT_TRUE(editor.save());
    // Only Fire differs from the defaults, so it is the only binding written after the header
    // line.
    EXPECT_EQ(file(),
              "# Velmora controls: only what differs from the default bindings.\n"
              "fire = key:F pad:righttrigger\n");
    ControlsEditor again{path, kDefaults};
    again.load();
    EXPECT_EQ(again.controls(), editor.controls());
}

TEST_F(EditorTest, AConflictChangesNothingUntilTheUserAnswers) {
    editor.select(static_cast<int>(Action::Fire));
    editor.startCapture(ControlsEditor::kSecondKey);
    editor.capture(kA);  // walks left
    ASSERT_TRUE(editor.conflictPending());
    EXPECT_EQ(editor.conflictText(), "A is already \"Walk left\". Give it to \"Fire\"?");
    // While the question is open, the bindings stay exactly the defaults.
    EXPECT_EQ(editor.controls(), kDefaults);
    editor.keepOld();
    EXPECT_FALSE(editor.conflictPending());
    EXPECT_EQ(editor.controls(), kDefaults);

    editor.startCapture(ControlsEditor::kSecondKey);
    editor.capture(kA);
    editor.takeOver();
    EXPECT_EQ(editor.controls()[Action::Fire].device[1], kA);
    // Taking over empties the slot of the action that held the key, so no conflict remains.
    EXPECT_EQ(editor.controls()[Action::WalkLeft].device[0].kind, DeviceInput::Kind::None);
    EXPECT_FALSE(input::findConflict(editor.controls()));

    // A menu action may share a battle action's input: no question asked.
    editor.select(static_cast<int>(Action::MenuChoose));
    editor.startCapture(ControlsEditor::kFirstKey);
    editor.capture(kF);
    EXPECT_FALSE(editor.conflictPending());
    EXPECT_EQ(editor.controls()[Action::MenuChoose].device[0], kF);

    // The controller's slot too.
    editor.select(static_cast<int>(Action::Throw));
    editor.startCapture(ControlsEditor::kController);
    editor.capturePad(kDefaults[Action::Fire].pad);
    ASSERT_TRUE(editor.conflictPending());
    editor.takeOver();
    EXPECT_EQ(editor.controls()[Action::Throw].pad, kDefaults[Action::Fire].pad);
    EXPECT_EQ(editor.controls()[Action::Fire].pad.kind, PadInput::Kind::None);

    editor.restoreDefaults();
    EXPECT_EQ(editor.controls(), kDefaults);
}

TEST_F(EditorTest, ClearingAndTheSameKeyTwice) {
    editor.select(static_cast<int>(Action::WalkLeft));
    editor.startCapture(ControlsEditor::kSecondKey);
    editor.capture({DeviceInput::Kind::Key, platform::vk::Left});
    EXPECT_EQ(editor.row(static_cast<int>(Action::WalkLeft)), "Walk left\tA\tLeft\tLeft stick left");
    // The first key given again to the second slot moves; never twice in one action.
    editor.startCapture(ControlsEditor::kSecondKey);
    editor.capture(kA);
    EXPECT_EQ(editor.row(static_cast<int>(Action::WalkLeft)), "Walk left\tA\t-\tLeft stick left");
    editor.clear(ControlsEditor::kFirstKey);
    EXPECT_EQ(editor.row(static_cast<int>(Action::WalkLeft)), "Walk left\t-\t-\tLeft stick left");
}

TEST_F(EditorTest, ABrokenFileIsNamedAndGivesTheDefaults) {
    // The same input appearing twice on one line makes the whole file rejected; the problem names
    // the line, and the defaults are used.
    std::ofstream(path) << "fire = key:F key:F\n";
    editor.load();
    EXPECT_EQ(editor.problem(), "line 1: the same input twice");
    EXPECT_EQ(editor.controls(), kDefaults);
}

}  // namespace
