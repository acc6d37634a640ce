#pragma once
// The settings file "config.cfg": six white-space-separated decimal values (width, height,
// fullscreen, bilinear, WSAD keys, music). The game reads all six, the editor the first five,
// and the settings dialog reads and writes them. Every reader starts from the defaults and
// stops at the first value it cannot read, so a damaged file only ever costs the values after
// the damage.
#include <string>

namespace app {

inline constexpr const char* kConfigFileName = "config.cfg";

// What the game and the editor hold after reading.
struct GameConfig {
    int width = 800;
    int height = 600;
    bool fullscreen = true;
    int textureFilter = 2;  // 1 point, 2 linear (the drawing device's filter values)
    // Virtual-key codes in the order left, right, down, up.
    int keyLeft = 'A';
    int keyRight = 'D';
    int keyDown = 'S';
    int keyUp = 'W';
    bool music = true;
};

// The game's reader: all six values.
GameConfig readConfig(const std::string& path = kConfigFileName);

// The editor's reader: the first five values with the same defaults and translation; the
// sixth is never read, so `music` keeps its default.
GameConfig readEditorConfig(const std::string& path = kConfigFileName);

// The six values as the settings dialog holds them. Here the four switches are read as
// booleans ("0" or "1" only), stricter than the game, which takes any integer for bilinear
// and WSAD.
struct ConfigValues {
    int width = 800;
    int height = 600;
    bool fullscreen = true;
    bool bilinear = true;
    bool wsad = true;
    bool music = true;
};

ConfigValues readConfigValues(const std::string& path = kConfigFileName);

// Writes the six values, each followed by one space and no line end, through a temporary file
// that replaces the old one only once it is complete and on the disk (platform::replaceFile).
// True only when every step succeeded; otherwise the old file is untouched.
bool writeConfigValues(const ConfigValues& values, const std::string& path = kConfigFileName);

}  // namespace app
