#pragma once
// The images and fonts the game draws, held in fixed slots that are filled at start-up and
// again after a device reset, and the graphics theme: the directory that the terrain textures
// and overlay images of the current battlefield come from.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "input/InputDevices.h"
#include "platform/DrawDevice.h"
#include "platform/Window.h"
#include "render/GraphicsDevice.h"
#include "render/Sprite.h"
#include "render/TextWriter.h"

namespace shell {

// Colour keys of the image files: none (opaque), white or black made transparent.
constexpr std::uint32_t kKeyNone = 0;
constexpr std::uint32_t kKeyWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kKeyBlack = 0xFF000000u;

// The 36 soldier images of one side, indexed as the soldier drawing expects.
constexpr int kSoldierImages = 36;
using SoldierSpriteSet = std::array<render::Sprite, kSoldierImages>;

// File of soldier image `index` (0..35) for a side; nullptr for an index outside the set.
const char* soldierImageFile(int index, bool axis);

constexpr int kTerrainTextures = 3;
constexpr int kOverlayImages = 16;
// Capacity of the theme directory and of the path built from it, terminator included.
constexpr std::size_t kThemeBufferSize = 256;

class GraphicsTheme {
  public:
    GraphicsTheme();

    // Ties every slot to the device; must precede loadGraphicsTheme.
    void setDevice(platform::DrawDevice* device);

    // Reloads the three terrain textures, then the sixteen overlays, from the current directory,
    // releasing each group first: a file missing from the new theme leaves its slot empty.
    void loadGraphicsTheme();
    // Releases the terrain textures, then the overlays.
    void release();

    // Sets the directory; text beyond 255 characters is cut off. False when it was cut.
    bool setDirectory(std::string_view directory);
    const char* directory() const { return directory_; }

    // The directory with `suffix` appended, in the path buffer (valid until the next call).
    // nullptr, and an empty buffer, when the whole path would not fit in 255 characters: a cut
    // path would name some other file.
    const char* themePath(std::string_view suffix);

    std::array<render::Sprite, kTerrainTextures> textures;
    std::array<render::Sprite, kOverlayImages> overlays;

  private:
    char directory_[kThemeBufferSize];
    char path_[kThemeBufferSize];
};

// Every image and font slot of the game.
struct GameAssets {
    render::Sprite cursor;
    render::Sprite crosshair;
    render::Sprite stone;
    render::Sprite stone2;
    render::Sprite flag;
    render::Sprite bullet;
    render::Sprite bomb;
    render::Sprite shrapnel;
    render::Sprite background;
    // Dirt, blood, parachute, smoke: in the order the battle effects index them.
    std::array<render::Sprite, 4> effects;
    std::array<render::Sprite, 12> explosions;
    SoldierSpriteSet alliedSoldiers;
    SoldierSpriteSet axisSoldiers;
    GraphicsTheme theme;
    render::TextWriter smallFont;   // "Arial" 8
    render::TextWriter bigFont;     // "Astonished" 60
    render::TextWriter mediumFont;  // "Apple Butter" 16

    // Creates the device, loads every image and font, then starts the mouse (which puts the
    // cursor at its start position). False only when the device cannot be created; the device
    // is released then and every slot is left untied from it, so drawing them does nothing. A missing file
    // leaves its slot empty.
    bool loadAllAssets(render::GraphicsDevice& graphics, input::InputDevices& input,
                       platform::Window& window);
    // Releases every texture and font; the device, the mouse and the theme directory stay.
    void releaseAllAssets();
    void loadGraphicsTheme() { theme.loadGraphicsTheme(); }

  private:
    // Drops every slot's reference to the device (and any font held), so nothing can reach a
    // device that is about to be freed.
    void untieAll();
};

}  // namespace shell
