#pragma once
// The program's icon, drawn by code: a steel helmet in front of a cog, in the sixteen colours of
// the classic palette, with a transparent background.
#include <array>
#include <cstdint>
#include <vector>

namespace configtool {

// The classic sixteen-colour palette as 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 16> kIconPalette{
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// size × size pixels, four bytes each (red, green, blue, alpha), rows from the top. Alpha is
// 0 or 255. Meant for 32 and 16.
std::vector<std::uint8_t> drawIcon(int size);

}  // namespace configtool
