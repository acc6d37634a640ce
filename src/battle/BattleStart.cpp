/*
 * Sets both armies up for a battle: base cap and wave interval, a difficulty bonus for one side,
 * the first wave timer, cleared losses, then each side's starting flags.
 */
#include "battle/BattleStart.h"

namespace battle {

void startBattle(Army& allied, Army& axis, Side playerSide, Difficulty difficulty, world::Flag* flags,
                 int alliedStartingFlags, int axisStartingFlags) {
    Army& player = playerSide == Side::Allied ? allied : axis;
    Army& computer = playerSide == Side::Allied ? axis : allied;
    player.maxSoldiers = computer.maxSoldiers = 3;
    player.reinforcementInterval = computer.reinforcementInterval = 800.0f;
    // Average leaves both at 3 soldiers and 800; Easy with the player on Axis gives Axis 4 and
    // 750.
    if (difficulty == Difficulty::Easy) {
        player.maxSoldiers = 4;
        player.reinforcementInterval = 750.0f;
    } else if (difficulty == Difficulty::Hard) {
        computer.maxSoldiers = 4;
    }
    for (Army* army : {&allied, &axis}) {
        army->reinforcementTimer = 300.0f;
        army->losses = 0;
    }
    allied.claimStartingFlags(flags, alliedStartingFlags);
    axis.claimStartingFlags(flags, axisStartingFlags);
}

}  // namespace battle
