#pragma once
// The world refers to pictures it does not own: the program's asset record keeps the sprites,
// the world keeps slot numbers and non-owning pointers to the slot arrays.
#include "render/Sprite.h"

namespace world {

using Image = render::Sprite;

constexpr int kTerrainTextureSlots = 3;
constexpr int kOverlayImageSlots = 16;
// Terrain grass strips use this overlay slot of the theme.
constexpr int kGrassImageSlot = 0;

}  // namespace world
