/*
 * Holds the table of actions with their file tokens, labels and groups, and converts inputs to and
 * from text. The text forms are "key:Name", "key:#code", "mouse:left" or "mouse:right",
 * "pad:button", "pad:stickaxis+" or "pad:stickaxis-", and "pad:trigger" with no sign.
 * parseControls applies lines of the form "action = inputs" to a copy of the defaults, and
 * formatControls writes only the bindings that differ, so the two round-trip. readControls and
 * writeControls add the file handling. findConflict reports the first input shared by two actions
 * of the same group.
 */
#include "input/Bindings.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/Keyboard.h"
#include "platform/SafeFile.h"

namespace input {

namespace {

using platform::PadAxis;
using platform::PadButton;

// Entries are indexed by static_cast<int>(Action), and actionFromToken casts an index back into an
// Action, so the order must follow the Action enumeration. The first string is the token used in
// the file and the second is the label shown to the player.
constexpr ActionInfo kActions[kActionCount] = {
    {"walk_left", "Walk left", ActionGroup::Battle},
    {"walk_right", "Walk right", ActionGroup::Battle},
    {"crouch", "Crouch", ActionGroup::Battle},
    {"prone", "Prone / get up", ActionGroup::Battle},
    {"fire", "Fire", ActionGroup::Battle},
    {"throw", "Throw", ActionGroup::Battle},
    {"class_assault", "Choose Assault", ActionGroup::Battle},
    {"class_recon", "Choose Recon", ActionGroup::Battle},
    {"class_support", "Choose Support", ActionGroup::Battle},
    {"class_artillery", "Choose Artillery", ActionGroup::Battle},
    {"pause", "Pause", ActionGroup::Battle},
    {"menu_up", "Menu up", ActionGroup::Menu},
    {"menu_down", "Menu down", ActionGroup::Menu},
    {"menu_left", "Menu left", ActionGroup::Menu},
    {"menu_right", "Menu right", ActionGroup::Menu},
    {"menu_choose", "Menu choose", ActionGroup::Menu},
    {"menu_back", "Menu back", ActionGroup::Menu},
};

// Keys with a name; any other code is written as "#<decimal>".
const std::vector<std::pair<int, std::string>>& namedKeys() {
    // The table is built on the first call and shared afterwards; both lookups scan it in order.
    static const std::vector<std::pair<int, std::string>> keys = [] {
        namespace vk = platform::vk;
        std::vector<std::pair<int, std::string>> k = {
            {vk::Back, "Backspace"},
            {vk::Tab, "Tab"},
            {vk::Return, "Return"},
            {vk::Shift, "Shift"},
            {vk::Control, "Control"},
            {vk::Menu, "Alt"},
            {vk::Escape, "Escape"},
            {vk::Space, "Space"},
            {vk::Prior, "PageUp"},
            {vk::Next, "PageDown"},
            {vk::End, "End"},
            {vk::Home, "Home"},
            {vk::Left, "Left"},
            {vk::Up, "Up"},
            {vk::Right, "Right"},
            {vk::Down, "Down"},
            {vk::Insert, "Insert"},
            {vk::Delete, "Delete"},
            {vk::LShift, "LeftShift"},
            {vk::RShift, "RightShift"},
            {vk::LControl, "LeftControl"},
            {vk::RControl, "RightControl"},
            {0xA4, "LeftAlt"},
            {0xA5, "RightAlt"},
            {0x6A, "KeypadMultiply"},
            {vk::Add, "KeypadPlus"},
            {vk::Subtract, "KeypadMinus"},
            {0x6E, "KeypadPeriod"},
            {0x6F, "KeypadDivide"},
        };
        // Letter and digit keys use their character codes, and their names are that single
        // character.
        for (int c = 'A'; c <= 'Z'; ++c)
            k.emplace_back(c, std::string(1, static_cast<char>(c)));
        for (int c = '0'; c <= '9'; ++c)
            k.emplace_back(c, std::string(1, static_cast<char>(c)));
        for (int f = 0; f < 12; ++f)
            k.emplace_back(vk::F1 + f, "F" + std::to_string(f + 1));
        for (int n = 0; n < 10; ++n)
            k.emplace_back(0x60 + n, "Keypad" + std::to_string(n));
        return k;
    }();
    return keys;
}

// Indexed by PadButton code, and padFromToken returns the index as the code, so the order must
// follow PadButton.
constexpr const char* kButtonTokens[platform::kPadButtonCount] = {"a",
                                                                  "b",
                                                                  "x",
                                                                  "y",
                                                                  "back",
                                                                  "guide",
                                                                  "start",
                                                                  "leftstick",
                                                                  "rightstick",
                                                                  "leftshoulder",
                                                                  "rightshoulder",
                                                                  "dpup",
                                                                  "dpdown",
                                                                  "dpleft",
                                                                  "dpright"};
// Indexed by PadAxis code in the same way; isTrigger singles out the two one-sided axes.
constexpr const char* kAxisTokens[platform::kPadAxisCount] = {"leftx",  "lefty",       "rightx",
                                                              "righty", "lefttrigger", "righttrigger"};

// Triggers pull in one direction only, so they are written without a sign and parsed as AxisPlus.
bool isTrigger(int axis) {
    return axis == static_cast<int>(PadAxis::LeftTrigger) || axis == static_cast<int>(PadAxis::RightTrigger);
}

// Stripping '\r' along with spaces and tabs lets files with CRLF line endings parse.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Applied only to the "#code" form; codes from the named table are not checked here.
bool validKeyCode(int code) {
    return code > 0 && code < 256;
}

DeviceInput key(int code) {
    return {DeviceInput::Kind::Key, code};
}
DeviceInput mouse(int button) {
    return {DeviceInput::Kind::Mouse, button};
}
PadInput button(PadButton b) {
    return {PadInput::Kind::Button, static_cast<int>(b)};
}
PadInput axisPlus(PadAxis a) {
    return {PadInput::Kind::AxisPlus, static_cast<int>(a)};
}
PadInput axisMinus(PadAxis a) {
    return {PadInput::Kind::AxisMinus, static_cast<int>(a)};
}

}  // namespace

// There is no range check, so the argument must be one of the enumerated actions.
const ActionInfo& actionInfo(Action action) {
    return kActions[static_cast<int>(action)];
}

// The match is exact and case-sensitive, so "Fire" is not "fire".
std::optional<Action> actionFromToken(std::string_view token) {
    for (int i = 0; i < kActionCount; ++i) {
        if (token == kActions[i].token)
            return static_cast<Action>(i);
    }
    return std::nullopt;
}

// One stick direction can serve both a battle action and a menu action, such as LeftY minus for
// Prone and MenuUp. Escape is bound to both Pause and MenuBack. findConflict allows these because
// it compares only within a group. The class choices have no keyboard binding by default.
Controls defaultControls(const MovementKeys& keys) {
    Controls c;
    c[Action::WalkLeft] = {{key(keys.left)}, axisMinus(PadAxis::LeftX)};
    c[Action::WalkRight] = {{key(keys.right)}, axisPlus(PadAxis::LeftX)};
    c[Action::Crouch] = {{key(keys.down)}, axisPlus(PadAxis::LeftY)};
    c[Action::Prone] = {{key(keys.up)}, axisMinus(PadAxis::LeftY)};
    c[Action::Fire] = {{mouse(kMouseLeft)}, axisPlus(PadAxis::RightTrigger)};
    c[Action::Throw] = {{mouse(kMouseRight)}, axisPlus(PadAxis::LeftTrigger)};
    c[Action::ClassAssault] = {{}, button(PadButton::X)};
    c[Action::ClassRecon] = {{}, button(PadButton::Y)};
    c[Action::ClassSupport] = {{}, button(PadButton::B)};
    c[Action::ClassArtillery] = {{}, button(PadButton::A)};
    c[Action::Pause] = {{key(platform::vk::Escape)}, button(PadButton::Start)};
    c[Action::MenuUp] = {{}, axisMinus(PadAxis::LeftY)};
    c[Action::MenuDown] = {{}, axisPlus(PadAxis::LeftY)};
    c[Action::MenuLeft] = {{}, axisMinus(PadAxis::LeftX)};
    c[Action::MenuRight] = {{}, axisPlus(PadAxis::LeftX)};
    c[Action::MenuChoose] = {{}, button(PadButton::A)};
    c[Action::MenuBack] = {{key(platform::vk::Escape)}, button(PadButton::B)};
    return c;
}

// This is for display: an unnamed code reads "Key 200", while the file token for the same code is
// "key:#200".
std::string keyName(int virtualKey) {
    for (const auto& [code, name] : namedKeys()) {
        if (code == virtualKey)
            return name;
    }
    return "Key " + std::to_string(virtualKey);
}

std::string deviceToken(const DeviceInput& in) {
    switch (in.kind) {
        case DeviceInput::Kind::Key:
            for (const auto& [code, name] : namedKeys()) {
                if (code == in.code)
                    return "key:" + name;
            }
            // Codes missing from the table still round-trip through the "#" form.
            return "key:#" + std::to_string(in.code);
        case DeviceInput::Kind::Mouse:
            // Any mouse code other than the right button is written as the left.
            return in.code == kMouseRight ? "mouse:right" : "mouse:left";
        case DeviceInput::Kind::None:
            break;
    }
    return "none";
}

std::string padToken(const PadInput& in) {
    if (in.kind == PadInput::Kind::Button && in.code >= 0 && in.code < platform::kPadButtonCount)
        return std::string("pad:") + kButtonTokens[in.code];
    if ((in.kind == PadInput::Kind::AxisPlus || in.kind == PadInput::Kind::AxisMinus) && in.code >= 0 &&
        in.code < platform::kPadAxisCount) {
        // A trigger gets no sign; it is written as, for example, "pad:lefttrigger".
        if (isTrigger(in.code))
            return std::string("pad:") + kAxisTokens[in.code];
        return std::string("pad:") + kAxisTokens[in.code] + (in.kind == PadInput::Kind::AxisPlus ? "+" : "-");
    }
    // Kind None and out-of-range codes both give "none".
    return "none";
}

std::optional<DeviceInput> deviceFromToken(std::string_view token) {
    if (token == "mouse:left")
        return mouse(kMouseLeft);
    if (token == "mouse:right")
        return mouse(kMouseRight);
    if (!token.starts_with("key:"))
        return std::nullopt;
    const std::string_view name = token.substr(4);
    if (name.starts_with("#")) {
        int code = 0;
        // The whole remainder must be decimal digits within 1..255. "key:#65" gives 65, while
        // "key:#65x" and "key:#300" are refused.
        const auto [end, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), code);
        if (ec != std::errc() || end != name.data() + name.size() || !validKeyCode(code))
            return std::nullopt;
        return key(code);
    }
    // Names are matched case-sensitively against the table.
    for (const auto& [code, keyNameText] : namedKeys()) {
        if (name == keyNameText)
            return key(code);
    }
    return std::nullopt;
}

std::optional<PadInput> padFromToken(std::string_view token) {
    if (!token.starts_with("pad:"))
        return std::nullopt;
    std::string_view name = token.substr(4);
    // Button names are tried first, then axes.
    for (int b = 0; b < platform::kPadButtonCount; ++b) {
        if (name == kButtonTokens[b])
            return PadInput{PadInput::Kind::Button, b};
    }
    PadInput::Kind kind = PadInput::Kind::AxisPlus;
    // A signed name may only be a stick axis: "pad:leftx-" gives LeftX AxisMinus, and
    // "pad:lefttrigger+" is refused.
    if (name.ends_with("+") || name.ends_with("-")) {
        kind = name.back() == '+' ? PadInput::Kind::AxisPlus : PadInput::Kind::AxisMinus;
        name.remove_suffix(1);
        for (int a = 0; a < platform::kPadAxisCount; ++a) {
            if (!isTrigger(a) && name == kAxisTokens[a])
                return PadInput{kind, a};
        }
        return std::nullopt;
    }
    // An unsigned name may only be a trigger, so "pad:leftx" is refused.
    for (int a = 0; a < platform::kPadAxisCount; ++a) {
        if (isTrigger(a) && name == kAxisTokens[a])
            return PadInput{PadInput::Kind::AxisPlus, a};
    }
    return std::nullopt;
}

std::string padName(const PadInput& in, platform::PadFamily family) {
    using F = platform::PadFamily;
    // Labels for display. The same button position gets the controller family's own label, so the
    // A position reads "Cross" for one family and "B" for another.
    if (in.kind == PadInput::Kind::Button) {
        switch (static_cast<PadButton>(in.code)) {
            case PadButton::A:
                return family == F::PlayStation ? "Cross" : family == F::Nintendo ? "B" : "A";
            case PadButton::B:
                return family == F::PlayStation ? "Circle" : family == F::Nintendo ? "A" : "B";
            case PadButton::X:
                return family == F::PlayStation ? "Square" : family == F::Nintendo ? "Y" : "X";
            case PadButton::Y:
                return family == F::PlayStation ? "Triangle" : family == F::Nintendo ? "X" : "Y";
            case PadButton::Back:
                return family == F::PlayStation ? "Share" : family == F::Nintendo ? "Minus" : "Back";
            case PadButton::Guide:
                return "Guide";
            case PadButton::Start:
                return family == F::PlayStation ? "Options" : family == F::Nintendo ? "Plus" : "Start";
            case PadButton::LeftStick:
                return family == F::PlayStation ? "L3" : "Left stick press";
            case PadButton::RightStick:
                return family == F::PlayStation ? "R3" : "Right stick press";
            case PadButton::LeftShoulder:
                return family == F::PlayStation ? "L1" : family == F::Nintendo ? "L" : "LB";
            case PadButton::RightShoulder:
                return family == F::PlayStation ? "R1" : family == F::Nintendo ? "R" : "RB";
            case PadButton::DpadUp:
                return "D-pad up";
            case PadButton::DpadDown:
                return "D-pad down";
            case PadButton::DpadLeft:
                return "D-pad left";
            case PadButton::DpadRight:
                return "D-pad right";
        }
        // Reached when a Button code matches none of the cases.
        return "none";
    }
    if (in.kind == PadInput::Kind::None)
        return "none";
    const bool plus = in.kind == PadInput::Kind::AxisPlus;
    switch (static_cast<PadAxis>(in.code)) {
        case PadAxis::LeftX:
            return plus ? "Left stick right" : "Left stick left";
        case PadAxis::LeftY:
            return plus ? "Left stick down" : "Left stick up";
        case PadAxis::RightX:
            return plus ? "Right stick right" : "Right stick left";
        case PadAxis::RightY:
            return plus ? "Right stick down" : "Right stick up";
        case PadAxis::LeftTrigger:
            return family == F::PlayStation ? "L2" : family == F::Nintendo ? "ZL" : "LT";
        case PadAxis::RightTrigger:
            return family == F::PlayStation ? "R2" : family == F::Nintendo ? "ZR" : "RT";
    }
    return "none";
}

// Comparing with the defaults leaves unchanged actions out. Because parseControls starts from the
// defaults, an action missing from the file reads back as its default.
std::string formatControls(const Controls& controls, const Controls& defaults) {
    std::string out = "# Velmora controls: only what differs from the default bindings.\n";
    for (int i = 0; i < kActionCount; ++i) {
        const ActionBinding& b = controls.bindings[i];
        if (b == defaults.bindings[i])
            continue;
        out += kActions[i].token;
        out += " =";
        bool any = false;
        for (const DeviceInput& d : b.device) {
            if (d.kind != DeviceInput::Kind::None) {
                out += ' ' + deviceToken(d);
                any = true;
            }
        }
        if (b.pad.kind != PadInput::Kind::None) {
            out += ' ' + padToken(b.pad);
            any = true;
        }
        // An action cleared of every input is written "= none", which parseControls reads as an
        // empty binding.
        if (!any)
            out += " none";
        out += '\n';
    }
    // Rumble is written only when it is off.
    if (!controls.rumble)
        out += "rumble = off\n";
    return out;
}

Controls parseControls(std::string_view text, const Controls& defaults, std::string& problem) {
    problem.clear();
    Controls c = defaults;
    std::array<bool, kActionCount> seen{};
    bool rumbleSeen = false;
    int lineNumber = 0;
    // Any error returns the defaults, not the partly applied copy, so one bad line discards the
    // whole file. The message carries the 1-based line number.
    auto refuse = [&](const std::string& why) {
        problem = "line " + std::to_string(lineNumber) + ": " + why;
        return defaults;
    };
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is still read, because find gives npos and the rest of the
        // text is taken.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // This is checked before trimming, so a NUL anywhere on the line is caught.
        if (line.find('\0') != std::string_view::npos)
            return refuse("a NUL byte");
        line = trim(line);
        // Only a line whose first character after trimming is '#' is a comment, so the '#' in
        // "key:#65" is untouched.
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            return refuse("no '='");
        const std::string_view name = trim(line.substr(0, eq));
        std::string_view rest = trim(line.substr(eq + 1));
        std::vector<std::string_view> tokens;
        while (!rest.empty()) {
            const std::size_t space = rest.find_first_of(" \t");
            tokens.push_back(rest.substr(0, space));
            // Trimming after each token collapses runs of blanks between tokens.
            rest = space == std::string_view::npos ? std::string_view() : trim(rest.substr(space));
            // The limit of three is two keyboard or mouse inputs plus one controller input.
            // Checking during the scan stops a long line early.
            if (tokens.size() > 3)
                return refuse("more than two keys or buttons and one controller input");
        }
        if (name == "rumble") {
            if (rumbleSeen)
                return refuse("rumble given twice");
            rumbleSeen = true;
            if (tokens.size() == 1 && tokens[0] == "on")
                c.rumble = true;
            else if (tokens.size() == 1 && tokens[0] == "off")
                c.rumble = false;
            else
                return refuse("rumble is neither on nor off");
            continue;
        }
        const std::optional<Action> action = actionFromToken(name);
        if (!action)
            return refuse("no action named '" + std::string(name.substr(0, 40)) + "'");
        const int index = static_cast<int>(*action);
        if (seen[index])
            return refuse(std::string(kActions[index].token) + " given twice");
        seen[index] = true;
        ActionBinding b;
        // "none" clears the binding only on its own; beside other tokens it is refused as an
        // unknown input.
        if (tokens.size() == 1 && tokens[0] == "none") {
            c.bindings[index] = b;
            continue;
        }
        if (tokens.empty())
            return refuse("no binding after '='");
        int devices = 0;
        // Tokens may come in any order. Keyboard and mouse inputs fill the two device slots in
        // turn, and a controller input fills pad.
        for (std::string_view token : tokens) {
            if (const std::optional<DeviceInput> d = deviceFromToken(token)) {
                if (devices == 2)
                    return refuse("more than two keys or mouse buttons");
                b.device[devices++] = *d;
            } else if (const std::optional<PadInput> p = padFromToken(token)) {
                if (b.pad.kind != PadInput::Kind::None)
                    return refuse("more than one controller input");
                b.pad = *p;
            } else {
                return refuse("unknown input '" + std::string(token.substr(0, 40)) + "'");
            }
        }
        // Only a repeat within one action is refused here; inputs shared between actions are left
        // to findConflict.
        if (devices == 2 && b.device[0] == b.device[1])
            return refuse("the same input twice");
        c.bindings[index] = b;
    }
    return c;
}

Controls readControls(const std::string& path, const Controls& defaults, std::string& problem) {
    problem.clear();
    std::string text;
    // The read is capped at kMostControlsBytes, and every failure returns the defaults untouched.
    switch (platform::readRegularFile(path, kMostControlsBytes, text)) {
        case platform::ReadResult::Ok:
            break;
        case platform::ReadResult::CannotOpen: {
            // Absent is the usual case (nothing rebound); anything else there is worth a word.
            std::error_code ec;
            // symlink_status does not follow links, so a dangling link or a directory at the path
            // still counts as present. The error_code overload reports failure instead of
            // throwing.
            if (std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
                problem = "not a readable file";
            return defaults;
        }
        case platform::ReadResult::TooLarge:
            problem = "larger than " + std::to_string(kMostControlsBytes) + " bytes";
            return defaults;
        case platform::ReadResult::ReadError:
            problem = "read error";
            return defaults;
    }
    // problem was cleared above, so it stays empty unless the parse refuses a line.
    return parseControls(text, defaults, problem);
}

bool writeControls(const std::string& path, const Controls& controls, const Controls& defaults) {
    // Returns whatever replaceFile reports; the text holds only the differences from these
    // defaults.
    return platform::replaceFile(path, formatControls(controls, defaults));
}

std::optional<Conflict> findConflict(const Controls& controls) {
    for (int i = 0; i < kActionCount; ++i) {
        const ActionBinding& a = controls.bindings[i];
        for (int j = i + 1; j < kActionCount; ++j) {
            // Only actions of one group compete, so an input shared between a battle action and a
            // menu action is allowed.
            if (kActions[i].group != kActions[j].group)
                continue;
            const ActionBinding& b = controls.bindings[j];
            for (const DeviceInput& da : a.device) {
                // An empty slot on the first action is skipped, so unbound slots never count as a
                // conflict.
                if (da.kind == DeviceInput::Kind::None)
                    continue;
                for (const DeviceInput& db : b.device) {
                    if (da == db)
                        return Conflict{static_cast<Action>(i), static_cast<Action>(j), deviceToken(da)};
                }
            }
            // Two empty controller inputs are not a conflict; only a real input used by both
            // actions is.
            if (a.pad.kind != PadInput::Kind::None && a.pad == b.pad)
                return Conflict{static_cast<Action>(i), static_cast<Action>(j), padToken(a.pad)};
        }
    }
    return std::nullopt;
}

}  // namespace input
