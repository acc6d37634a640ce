#pragma once
// What the player can do, and which keys, mouse buttons and controller inputs do it. Each action
// has up to two keys or mouse buttons and one controller button or axis direction. The defaults
// are the game's own keys, so a player who never changes a binding plays as before.
//
// The bindings file holds only what differs from the defaults, one action per line:
//     fire = key:F mouse:left pad:righttrigger
//     throw = none
//     rumble = off
// so the movement keys still follow the key layout chosen in the settings for every action the
// player left alone.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Gamepad.h"

namespace input {

enum class Action : std::uint8_t {
    WalkLeft,
    WalkRight,
    Crouch,
    Prone,
    Fire,
    Throw,
    ClassAssault,
    ClassRecon,
    ClassSupport,
    ClassArtillery,
    Pause,
    MenuUp,
    MenuDown,
    MenuLeft,
    MenuRight,
    MenuChoose,
    MenuBack,
};
inline constexpr int kActionCount = 17;

// Actions of one group are used at the same time, so one input may not do two of them.
enum class ActionGroup : std::uint8_t { Battle, Menu };

struct ActionInfo {
    const char* token;  // the action's name in the bindings file
    const char* label;  // the action's name as the player reads it
    ActionGroup group;
};
const ActionInfo& actionInfo(Action action);
// The action named `token` in the file, if any.
std::optional<Action> actionFromToken(std::string_view token);

// A key (virtual-key code) or a mouse button (1 left, 2 right).
struct DeviceInput {
    enum class Kind : std::uint8_t { None, Key, Mouse };
    Kind kind = Kind::None;
    int code = 0;
    bool operator==(const DeviceInput&) const = default;
};
inline constexpr int kMouseLeft = 1;
inline constexpr int kMouseRight = 2;

// A controller button, or a stick or trigger pushed past half-way in one direction.
struct PadInput {
    enum class Kind : std::uint8_t { None, Button, AxisPlus, AxisMinus };
    Kind kind = Kind::None;
    int code = 0;  // platform::PadButton or platform::PadAxis
    bool operator==(const PadInput&) const = default;
};

struct ActionBinding {
    std::array<DeviceInput, 2> device{};
    PadInput pad{};
    bool operator==(const ActionBinding&) const = default;
};

struct Controls {
    std::array<ActionBinding, kActionCount> bindings{};
    bool rumble = true;  // controller rumble on hits and near shells

    ActionBinding& operator[](Action a) { return bindings[static_cast<int>(a)]; }
    const ActionBinding& operator[](Action a) const { return bindings[static_cast<int>(a)]; }
    bool operator==(const Controls&) const = default;
};

// The movement keys of the settings' key layout, in the order left, right, down (crouch), up
// (prone).
struct MovementKeys {
    int left = 'A';
    int right = 'D';
    int down = 'S';
    int up = 'W';
};

Controls defaultControls(const MovementKeys& keys);

// Names in the file and on screen.
std::string deviceToken(const DeviceInput& in);  // "key:W", "mouse:left"
std::string padToken(const PadInput& in);        // "pad:a", "pad:leftx-", "pad:righttrigger"
std::optional<DeviceInput> deviceFromToken(std::string_view token);
std::optional<PadInput> padFromToken(std::string_view token);
// The name of a key as the player reads it ("W", "Left", "Space", "F5"); "Key 146" for a code
// without a name.
std::string keyName(int virtualKey);
// A controller input as the player reads it, with the face buttons named for the family
// ("A" or "Cross", "RT" or "R2", "D-pad up", "Left stick left").
std::string padName(const PadInput& in, platform::PadFamily family);

// The bindings file's text: every action whose binding differs from `defaults`, then the
// rumble switch when it is off.
std::string formatControls(const Controls& controls, const Controls& defaults);

// Reads the file's text over `defaults`. On a line that cannot be read the whole text is
// refused: the result is `defaults` and `problem` names the line and what is wrong with it.
Controls parseControls(std::string_view text, const Controls& defaults, std::string& problem);

// The largest bindings file read; anything larger is refused unread.
inline constexpr std::size_t kMostControlsBytes = 64 * 1024;
inline constexpr const char* kControlsFileName = "controls.cfg";

// Reads the bindings file. A missing file gives the defaults silently; a file that cannot be
// read, is too large or holds a line that cannot be read gives the defaults with the reason in
// `problem`.
Controls readControls(const std::string& path, const Controls& defaults, std::string& problem);
// Writes the bindings through a safe replace (old file kept whole on any failure).
bool writeControls(const std::string& path, const Controls& controls, const Controls& defaults);

// Two actions of one group that share an input: the first action, the second and the input.
struct Conflict {
    Action first;
    Action second;
    std::string input;
};
// The first conflict in action order, if any.
std::optional<Conflict> findConflict(const Controls& controls);

}  // namespace input
