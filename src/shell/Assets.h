#pragma once
// The images and fonts the game draws, held in fixed slots that are filled at start-up and
// again after a device reset, the graphics theme of the current battlefield among them.
#include <array>

#include "app/GraphicsTheme.h"
#include "input/InputDevices.h"
#include "platform/DrawDevice.h"
#include "platform/Window.h"
#include "render/GraphicsDevice.h"
#include "render/Sprite.h"
#include "render/TextWriter.h"

namespace shell {

// The 36 soldier images of one side, indexed as the soldier drawing expects.
constexpr int kSoldierImages = 36;
using SoldierSpriteSet = std::array<render::Sprite, kSoldierImages>;

// File of soldier image `index` (0..35) for a side; nullptr for an index outside the set.
const char* soldierImageFile(int index, bool axis);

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
    app::GraphicsTheme theme;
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
