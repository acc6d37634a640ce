#pragma once
// The dialog's layout in dialog units and their conversion to pixels. With the dialog's 8-point
// font one horizontal unit is a quarter of the average character width (6 pixels) and one
// vertical unit an eighth of the character height (13 pixels).
#include <array>

#include "configtool/SettingsDialog.h"

namespace configtool {

enum class ControlKind { DefaultButton, Button, GroupBox, RadioButton, CheckBox };

struct ControlTemplate {
    int id;  // -1 for group boxes, which are never addressed
    ControlKind kind;
    const char* text;
    int x, y, w, h;  // dialog units
};

inline constexpr const char* kDialogTitle = "Velmora Config";
inline constexpr int kDialogWidthUnits = 180;
inline constexpr int kDialogHeightUnits = 140;

// In creation order, which is also the drawing order and the keyboard focus order.
inline constexpr std::array<ControlTemplate, 15> kControls{{
    {kOk, ControlKind::DefaultButton, "OK", 123, 87, 50, 14},
    {kCancel, ControlKind::Button, "Cancel", 123, 103, 50, 14},
    {-1, ControlKind::GroupBox, "Resolution", 13, 23, 67, 56},
    {kRes640x480, ControlKind::RadioButton, "640x480", 22, 33, 44, 13},
    {kRes800x600, ControlKind::RadioButton, "800x600", 22, 46, 45, 13},
    {kRes1024x768, ControlKind::RadioButton, "1024x768", 22, 59, 47, 13},
    {kBilinear, ControlKind::CheckBox, "Bilinear Filtering", 91, 35, 69, 10},
    {-1, ControlKind::GroupBox, "Graphics", 7, 13, 166, 70},
    {-1, ControlKind::GroupBox, "Other", 83, 23, 84, 56},
    {-1, ControlKind::GroupBox, "Controls", 7, 87, 111, 46},
    {kCursorKeys, ControlKind::RadioButton, "Cursor Keys", 17, 98, 55, 13},
    {kWsadKeys, ControlKind::RadioButton, "WSAD Keys", 17, 111, 60, 13},
    {kDefaults, ControlKind::Button, "Defaults", 123, 119, 50, 14},
    {kFullscreen, ControlKind::CheckBox, "Fullscreen", 91, 46, 69, 10},
    {kMusic, ControlKind::CheckBox, "Music", 91, 58, 69, 10},
}};

// Units to pixels, rounded to the nearest pixel with halves away from zero.
constexpr int unitsToPixelsX(int units) {
    const int scaled = units * 6;
    return scaled >= 0 ? (scaled + 2) / 4 : -((-scaled + 2) / 4);
}
constexpr int unitsToPixelsY(int units) {
    const int scaled = units * 13;
    return scaled >= 0 ? (scaled + 4) / 8 : -((-scaled + 4) / 8);
}

struct PixelRect {
    int x, y, w, h;
};

// The corners are converted, not the size, so neighbouring controls keep their gaps.
constexpr PixelRect toPixels(const ControlTemplate& c) {
    const int left = unitsToPixelsX(c.x);
    const int top = unitsToPixelsY(c.y);
    return {left, top, unitsToPixelsX(c.x + c.w) - left, unitsToPixelsY(c.y + c.h) - top};
}

}  // namespace configtool
