#pragma once
// Turns the keyboard and the mouse into the requests of the player's soldier.
#include "battle/Army.h"
#include "platform/Keyboard.h"

namespace battle {

// Sets move, the crouch, prone, throw and fire requests and the aim toward (aimX, aimY).
// The caller has cleared the requests of this update.
void readPlayerInput(const Army& army, Soldier& soldier, float aimX, float aimY, const MouseButtons& mouse,
                     const platform::Keyboard& keyboard);

}  // namespace battle
