#pragma once
// What a battle starts from: each side's cap, wave interval, first wave and starting flags.
#include "battle/Army.h"

namespace battle {

enum class Side { Allied, Axis };
enum class Difficulty { Easy, Average, Hard };

// Battle start: each side's soldier cap and wave interval from the player's side and the
// difficulty, the first wave after 300 time units, no losses, and the starting flags claimed,
// the Allied side first. On Easy the player's side fields one more soldier and its waves come 50
// time units sooner; on Hard the computer's side fields one more.
void startBattle(Army& allied, Army& axis, Side playerSide, Difficulty difficulty, world::Flag* flags,
                 int alliedStartingFlags, int axisStartingFlags);

}  // namespace battle
