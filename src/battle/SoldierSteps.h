#pragma once
// The posture, walking and timer rules of a soldier on the ground, one update at a time.
// Each step works on the soldier alone; the ground queries live in the battle update.
#include "battle/Soldier.h"

namespace battle {

// Lying geometry from the ground measured 3 px either side of the feet: slope, head, muzzle,
// the three body points, the angle to rotate through and the side he lies toward.
void layDownOnGround(Soldier& soldier, float groundLeftY, float groundRightY);

// Body rotation toward lying or back up; while rotated he cannot walk and aims to one side only.
void turnBody(Soldier& soldier, float dt);

// Crouching and standing up; standing up comes before walking.
void stepCrouch(Soldier& soldier, float dt);

// Artillery sets the mortar up while standing and packs it before walking.
void stepMortarSetup(Soldier& soldier, float dt);

// Moves by the walk request, held within x = 1 .. width - 32.
void walk(Soldier& soldier, float dt, float width);

// Chooses the body image: 7 when a walk starts or stops, 8 once he has stood 2 time units,
// 0..6 while walking.
void animateWalk(Soldier& soldier, int previousMove, float dt);

// Timers, throw build-up, mortar charge reset, mood and rifle cooling.
void countDown(Soldier& soldier, float dt);

}  // namespace battle
