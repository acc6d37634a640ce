/*
 * Tests the controls file. defaultControls builds the bindings from the four walk keys of the
 * settings. formatControls writes only the bindings that differ from the defaults it is given, and
 * parseControls reads that text back over those same defaults. On any bad line the parser returns
 * the whole defaults unchanged and names the line in problem. The tests also check that
 * findConflict limits clashes to actions of the same group, that names of keys and controller
 * inputs are right, and that readControls and writeControls handle a missing, oversized or
 * device-linked file.
 */
#include "input/Bindings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Keyboard.h"
#include "support/ScratchDirectory.h"

using input::Action;
using input::Controls;
using input::DeviceInput;
using input::PadInput;
using platform::PadAxis;
using platform::PadButton;

namespace {

// The four keys fill walk left, walk right, crouch and prone, in that order, as the checks at
// 642-645 show.
const Controls kWsad = input::defaultControls({'A', 'D', 'S', 'W'});
const Controls kCursor =
    input::defaultControls({platform::vk::Left, platform::vk::Right, platform::vk::Down, platform::vk::Up});

DeviceInput key(int code) {
    return {DeviceInput::Kind::Key, code};
}

TEST(Bindings, DefaultsAreTheSettingsKeysTheMouseAndTheControllerLayout) {
    EXPECT_EQ(kWsad[Action::WalkLeft].device[0], key('A'));
    EXPECT_EQ(kWsad[Action::WalkRight].device[0], key('D'));
    EXPECT_EQ(kWsad[Action::Crouch].device[0], key('S'));
    EXPECT_EQ(kWsad[Action::Prone].device[0], key('W'));
    EXPECT_EQ(kCursor[Action::WalkLeft].device[0], key(platform::vk::Left));
    EXPECT_EQ(kCursor[Action::Prone].device[0], key(platform::vk::Up));
    EXPECT_EQ(kWsad[Action::Fire].device[0], (DeviceInput{DeviceInput::Kind::Mouse, input::kMouseLeft}));
    EXPECT_EQ(kWsad[Action::Throw].device[0], (DeviceInput{DeviceInput::Kind::Mouse, input::kMouseRight}));
    EXPECT_EQ(kWsad[Action::Pause].device[0], key(platform::vk::Escape));
    EXPECT_EQ(kWsad[Action::MenuBack].device[0], key(platform::vk::Escape));
    // No second key anywhere, and no key for what had none.
    for (const auto& b : kWsad.bindings)
        EXPECT_EQ(b.device[1].kind, DeviceInput::Kind::None);
    // MenuChoose gets no key by default; only its controller input is set.
    EXPECT_EQ(kWsad[Action::MenuChoose].device[0].kind, DeviceInput::Kind::None);
    EXPECT_EQ(kWsad[Action::Fire].pad, (PadInput{PadInput::Kind::AxisPlus, int(PadAxis::RightTrigger)}));
    EXPECT_EQ(kWsad[Action::Pause].pad, (PadInput{PadInput::Kind::Button, int(PadButton::Start)}));
    EXPECT_TRUE(kWsad.rumble);
    EXPECT_FALSE(input::findConflict(kWsad));
    EXPECT_FALSE(input::findConflict(kCursor));
}

TEST(Bindings, DefaultsWriteAsNothingAndReadBackFromNothing) {
    // Every binding equals its default, so nothing is written and the text holds no '='.
    const std::string text = input::formatControls(kWsad, kWsad);
    EXPECT_EQ(text.find('='), std::string::npos) << text;
    std::string problem;
    EXPECT_EQ(input::parseControls(text, kWsad, problem), kWsad);
    EXPECT_EQ(problem, "");
    // An empty file follows the key layout of the settings.
    EXPECT_EQ(input::parseControls("", kCursor, problem), kCursor);
}

TEST(Bindings, EveryKindOfBindingSurvivesItsOwnWriteAndRead) {
    Controls c = kWsad;
    c[Action::Fire] = {{key('F'), {DeviceInput::Kind::Mouse, input::kMouseLeft}},
                       {PadInput::Kind::Button, int(PadButton::RightShoulder)}};
    // An empty binding is written as "throw = none" (687), so it stays unbound when read back.
    c[Action::Throw] = {};                                                                   // unbound
    // Key 0x92 has no name, so it is written by number as "key:#146" (688).
    c[Action::WalkLeft] = {{key(0x92)}, {PadInput::Kind::AxisMinus, int(PadAxis::RightX)}};  // unnamed key
    c[Action::MenuChoose] = {{key(platform::vk::Return), key(platform::vk::Space)}, {}};
    // F1 + 4 is written as F5, and a trigger on its own counts as a whole axis with no sign (689).
    c[Action::Pause] = {{key(platform::vk::F1 + 4)}, {PadInput::Kind::AxisPlus, int(PadAxis::LeftTrigger)}};
    c.rumble = false;
    const std::string text = input::formatControls(c, kWsad);
    std::string problem;
    EXPECT_EQ(input::parseControls(text, kWsad, problem), c) << text;
    EXPECT_EQ(problem, "");
    EXPECT_NE(text.find("fire = key:F mouse:left pad:rightshoulder\n"), std::string::npos) << text;
    EXPECT_NE(text.find("throw = none\n"), std::string::npos) << text;
    EXPECT_NE(text.find("walk_left = key:#146 pad:rightx-\n"), std::string::npos) << text;
    EXPECT_NE(text.find("pause = key:F5 pad:lefttrigger\n"), std::string::npos) << text;
    EXPECT_NE(text.find("rumble = off\n"), std::string::npos) << text;
}

TEST(Bindings, ActionsLeftAloneFollowTheKeyLayoutOfTheSettings) {
    std::string problem;
    const Controls c = input::parseControls("fire = key:F\n", kCursor, problem);
    EXPECT_EQ(c[Action::WalkLeft].device[0], key(platform::vk::Left));
    EXPECT_EQ(c[Action::Fire].device[0], key('F'));
    EXPECT_EQ(c[Action::Fire].pad.kind, PadInput::Kind::None);
}

// The cases show the rules of a line. Key numbers 0 and 256 are refused. At most two keys or mouse
// buttons and one controller input are allowed. A stick axis needs a + or - sign, while a trigger
// must not have one. An input may not repeat within a line, and an action may not be given twice.
TEST(Bindings, ALineThatCannotBeReadGivesTheDefaultsAndSaysWhere) {
    struct Case {
        std::string_view text;
        const char* problem;
    };
    const Case cases[] = {
        {"fire key:F\n", "line 1: no '='"},
        {"# note\nshoot = key:F\n", "line 2: no action named 'shoot'"},
        {"fire = key:Nope\n", "line 1: unknown input 'key:Nope'"},
        {"fire = key:#0\n", "line 1: unknown input 'key:#0'"},
        {"fire = key:#256\n", "line 1: unknown input 'key:#256'"},
        {"fire = key:#12x\n", "line 1: unknown input 'key:#12x'"},
        {"fire = key:F key:G key:H\n", "line 1: more than two keys or mouse buttons"},
        {"fire = key:F key:G key:H pad:a\n",
         "line 1: more than two keys or buttons and one controller input"},
        {"fire = pad:a pad:b\n", "line 1: more than one controller input"},
        {"fire = key:F key:F\n", "line 1: the same input twice"},
        {"fire = key:F\nfire = key:G\n", "line 2: fire given twice"},
        {"fire =\n", "line 1: no binding after '='"},
        {"fire = pad:lefttrigger+\n", "line 1: unknown input 'pad:lefttrigger+'"},
        {"fire = pad:leftx\n", "line 1: unknown input 'pad:leftx'"},
        {"rumble = maybe\n", "line 1: rumble is neither on nor off"},
        {"rumble = off\nrumble = on\n", "line 2: rumble given twice"},
        {std::string_view("fire = key:F\0\n", 14), "line 1: a NUL byte"},
    };
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_EQ(input::parseControls(c.text, kWsad, problem), kWsad) << c.text;
        EXPECT_EQ(problem, c.problem) << c.text;
    }
}

TEST(Bindings, SpacesCommentsAndWindowsLineEndsAreRead) {
    std::string problem;
    // This text has CRLF line ends, leading and trailing spaces and tabs, a comment, no space
    // around '=' in "rumble=on", and no final newline.
    const Controls c =
        input::parseControls("\r\n  # mine\r\n\tfire\t=  key:Return   pad:x \r\nrumble=on", kWsad, problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(c[Action::Fire].device[0], key(platform::vk::Return));
    EXPECT_EQ(c[Action::Fire].pad, (PadInput{PadInput::Kind::Button, int(PadButton::X)}));
}

TEST(Bindings, ConflictsAreFoundWithinAGroupOnly) {
    Controls c = kWsad;
    // A second key equal to another action's key in the same group is a conflict. It is reported
    // as WalkLeft then Fire, with the input text "key:A".
    c[Action::Fire].device[1] = key('A');  // also walks left
    const auto conflict = input::findConflict(c);
    ASSERT_TRUE(conflict);
    EXPECT_EQ(conflict->first, Action::WalkLeft);
    EXPECT_EQ(conflict->second, Action::Fire);
    EXPECT_EQ(conflict->input, "key:A");
    // Menu choose on A and the Artillery class on A never act at the same time.
    Controls d = kWsad;
    // MenuChoose and ClassArtillery share a controller input by default and still raise no
    // conflict. MenuUp and MenuBack (754) share one and do conflict, because they belong to the
    // same group.
    ASSERT_EQ(d[Action::MenuChoose].pad, d[Action::ClassArtillery].pad);
    EXPECT_FALSE(input::findConflict(d));
    d[Action::MenuUp].pad = d[Action::MenuBack].pad;
    ASSERT_TRUE(input::findConflict(d));
    EXPECT_EQ(input::findConflict(d)->input, "pad:b");
}

TEST(Bindings, NamesFollowTheControllerFamily) {
    const PadInput a{PadInput::Kind::Button, int(PadButton::A)};
    const PadInput y{PadInput::Kind::Button, int(PadButton::Y)};
    const PadInput rt{PadInput::Kind::AxisPlus, int(PadAxis::RightTrigger)};
    EXPECT_EQ(input::padName(a, platform::PadFamily::Xbox), "A");
    EXPECT_EQ(input::padName(a, platform::PadFamily::PlayStation), "Cross");
    EXPECT_EQ(input::padName(y, platform::PadFamily::PlayStation), "Triangle");
    EXPECT_EQ(input::padName(rt, platform::PadFamily::Xbox), "RT");
    EXPECT_EQ(input::padName(rt, platform::PadFamily::PlayStation), "R2");
    EXPECT_EQ(input::keyName(platform::vk::Escape), "Escape");
    // Key 0x92 is named by its decimal number, 146, as in the file format.
    EXPECT_EQ(input::keyName(0x92), "Key 146");
}

TEST(ControlsFile, MissingIsSilentBrokenOrHostileSaysWhy) {
    testsupport::ScratchDirectory dir("controls_");
    const std::string path = (dir.path() / "controls.cfg").string();
    std::string problem;
    // A file that does not exist gives the defaults and leaves problem empty.
    EXPECT_EQ(input::readControls(path, kWsad, problem), kWsad);
    EXPECT_EQ(problem, "");

    Controls c = kWsad;
    c[Action::Fire].device[0] = key('F');
    ASSERT_TRUE(input::writeControls(path, c, kWsad));
    EXPECT_EQ(input::readControls(path, kWsad, problem), c);
    EXPECT_EQ(problem, "");

    // Each std::ofstream(path) truncates the file, so each case replaces the last one's contents.
    std::ofstream(path) << "fire = key:F\nbogus\n";
    EXPECT_EQ(input::readControls(path, kWsad, problem), kWsad);
    EXPECT_EQ(problem, "line 2: no '='");

    // One byte over the limit is refused as a whole, and the message gives the limit in bytes.
    std::ofstream(path) << std::string(input::kMostControlsBytes + 1, '#');
    EXPECT_EQ(input::readControls(path, kWsad, problem), kWsad);
    EXPECT_EQ(problem, "larger than 65536 bytes");

    // A link to a device is never opened.
    std::filesystem::remove(path);
    // A path that is a symlink to /dev/zero is refused with "not a readable file". The defaults
    // come back.
    std::filesystem::create_symlink("/dev/zero", path);
    EXPECT_EQ(input::readControls(path, kWsad, problem), kWsad);
    EXPECT_EQ(problem, "not a readable file");
}

}  // namespace
