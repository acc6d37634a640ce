#include "battle/PlayerInput.h"

#include "battle/Angles.h"

namespace battle {

void readPlayerInput(const Army& army, Soldier& soldier, float aimX, float aimY, const MouseButtons& mouse,
                     const platform::Keyboard& keyboard) {
    if (keyboard.isDown(army.keyLeft))
        soldier.move = -1;
    // Right wins when both are held.
    if (keyboard.isDown(army.keyRight))
        soldier.move = 1;
    if (keyboard.isDown(army.keyCrouch))
        soldier.wantCrouch = true;
    // The prone key toggles on the press only; holding it does not repeat.
    bool proneDown = keyboard.isDown(army.keyProne);
    if (proneDown && !soldier.proneKeyHeld)
        soldier.wantProneToggle = true;
    soldier.proneKeyHeld = proneDown;
    if (mouse.rightHeld)
        soldier.wantThrow = true;
    if (soldier.soldierClass == Support || soldier.soldierClass == Artillery)
        soldier.wantFire = mouse.leftHeld;
    else
        soldier.wantFire = mouse.leftPressed;
    float eye = soldier.move == 0 ? 14.0f : 20.0f;
    soldier.aimAngle = angleBetween(soldier.x, soldier.y - eye, aimX, aimY);
}

}  // namespace battle
