#pragma once
// One side of a battle: its soldiers, its bookkeeping about the front and the flags, its
// reinforcement clock, its projectiles and the settings the program hands it at start-up.
// The operations are defined by subject: Army.cpp (soldiers and bookkeeping), ArmyFlags.cpp
// (flags and reinforcements), ArmyProjectiles.cpp (projectiles and hits) and
// ArmySoldierDrawing.cpp (drawing the soldiers and removing the dead).
#include <cstdint>
#include <list>
#include <span>

#include "battle/Projectiles.h"
#include "battle/Soldier.h"

namespace world {
struct Flag;
struct ArtilleryZone;
}  // namespace world

namespace render {
class Sprite;
}

namespace audio {
struct SoundEffects;
}

namespace world {
class Terrain;
}

namespace battle {

class BattleEffects;

// Number of images in a side's soldier set; their order is fixed (see SoldierImages.h).
inline constexpr int kSoldierImageCount = 36;

// The mouse as the battle reads it, filled by the battle frame from the polled input devices.
struct MouseButtons {
    bool leftHeld = false;
    bool leftPressed = false;  // went down at this frame's poll
    bool rightHeld = false;
};

class Army {
  public:
    // Soldiers in creation order. A soldier's address stays valid until the soldier draw
    // removes him, so the references below may point into the lists.
    std::list<Soldier> soldiers;

    int viewWidth = 0;
    int viewHeight = 0;
    std::uint32_t teamColour = 0xFFFFFFFFu;
    int maxSoldiers = 3;
    float reinforcementTimer = 100.0f;
    float reinforcementInterval = 800.0f;
    int losses = 0;
    world::Flag* rallyFlag = nullptr;
    world::Flag* objectiveFlag = nullptr;
    int textureFilter = 0;
    int keyLeft = 0;
    int keyRight = 0;
    int keyCrouch = 0;
    int keyProne = 0;
    Soldier* nearestEnemy = nullptr;
    Soldier* leadSoldier = nullptr;
    int frontStrength = 0;
    int enemyFrontStrength = 0;
    int direction = 0;
    bool nearestEnemyInSmoke = false;

    Army() = default;
    Army(const Army&) = delete;
    Army& operator=(const Army&) = delete;

    int soldierCount() const { return static_cast<int>(soldiers.size()); }

    void setDirection(int d) { direction = d; }
    void setTeamColour(std::uint32_t colour) { teamColour = colour; }
    // The side's soldier images, owned by the program's assets.
    void setSoldierImages(std::span<render::Sprite, kSoldierImageCount> images) {
        soldierImages_ = images.data();
    }
    render::Sprite* soldierImages() const { return soldierImages_; }
    // The game's sound effects, owned by the program; both sides share them.
    void setSounds(audio::SoundEffects* sounds) { sounds_ = sounds; }
    audio::SoundEffects* sounds() const { return sounds_; }
    // The other side, whose references into this army are cleared when a soldier leaves it.
    void setOpponent(Army* other) { opponent_ = other; }

    // Soldiers and bookkeeping (Army.cpp).

    // A new soldier falling by parachute; the caller chooses his class.
    Soldier& addSoldier(float x, float y);

    // Empties the list; every reference to the removed soldiers is cleared.
    void clearSoldiers();

    // Forgets the rally and objective flags, for a battlefield whose flags are being replaced.
    void forgetFlags() {
        rallyFlag = nullptr;
        objectiveFlag = nullptr;
    }

    // Unlinks and frees every soldier flagged dead, counting each as a loss and clearing every
    // reference to him. True when `playerSoldier` was among them.
    bool removeDeadSoldiers(const Soldier* playerSoldier);

    // Lead soldier: own soldier farthest in the direction of advance (the earliest on ties).
    void chooseLeadSoldier();
    // Nearest enemy: the enemy soldier farthest toward this side (the earliest on ties).
    void chooseNearestEnemy(Army& enemy);
    // Own strength within 600 px of the chosen nearest enemy; stored and returned.
    int measureFrontStrength();

    // Rally flag (own flag farthest forward; the earlier on ties), then the lead soldier.
    void updateRallyAndLead(world::Flag* flags);
    // Objective flag (the flag not held nearest this side; the earlier on ties), then the
    // nearest enemy.
    void updateObjectiveAndEnemy(world::Flag* flags, Army& enemy);

    // Flags and reinforcements (ArmyFlags.cpp).

    // Takes `count` flags not held by this side, those nearest its own side first.
    void claimStartingFlags(world::Flag* flags, int count);
    // Takes the first flag not held whose x the soldier crossed in this update's walk.
    bool checkFlagCapture(world::Flag* flags, const Soldier& soldier);
    // A wave of at most two parachutists above the rally flag once the timer runs out;
    // returns the last soldier created, or none.
    Soldier* spawnReinforcements(float dt, world::Flag* flags);
    // Beaten: no flag to rally at and nobody left.
    bool isBeaten() const { return rallyFlag == nullptr && soldierCount() == 0; }

    // Projectiles and hits (ArmyProjectiles.cpp).

    // Projectiles this side launched, in creation order. Updates only flag them spent; the
    // draw of the same kind removes them.
    std::list<Bullet> bullets;
    std::list<Bomb> bombs;
    std::list<Shrapnel> shrapnel;

    // Bullet, bomb and fragment images, owned by the program's assets.
    void setProjectileImages(render::Sprite* bullet, render::Sprite* bomb, render::Sprite* fragment) {
        bulletImage_ = bullet;
        bombImage_ = bomb;
        shrapnelImage_ = fragment;
    }

    Bullet& fireBullet(float x, float y, float heading, Soldier* shooter, float speed, bool recon);
    // `bounces` arrives as a float and is truncated.
    Bomb& throwBomb(float x, float y, float bounces, int kind, float heading, float speed);
    Shrapnel& addShrapnel(float x, float y, float vx, float vy);

    // Flight, in the simulation order bullets, bombs, shrapnel. `nowMs` is the millisecond
    // clock, which paces the bullet trails.
    void updateBullets(const world::Terrain& terrain, float dt, BattleEffects& effects, std::uint32_t nowMs);
    void updateBombs(const world::Terrain& terrain, float dt, BattleEffects& effects);
    void updateShrapnel(const world::Terrain& terrain, float dt);

    // Wounds `soldier` (of this army) by the enemy's bullets and fragments and by this army's
    // own fragments that crossed his body; whizzes past the player.
    void applyHits(Army& enemy, Soldier& soldier, BattleEffects& effects, float dt,
                   const Soldier* playerSoldier);

    // Every frame, also while paused: draw, and remove the spent with their sounds.
    void drawBullets(int camX, int camY);
    void drawBombs(int camX, int camY);
    void drawShrapnel(int camX, int camY);

    void clearBullets() { bullets.clear(); }
    void clearBombs() { bombs.clear(); }
    void clearShrapnel() { shrapnel.clear(); }

    // Soldier drawing (ArmySoldierDrawing.cpp).

    // Draws every soldier on screen and removes the dead, also off-screen (see
    // removeDeadSoldiers). Runs every frame, also while the battle is paused.
    bool drawSoldiers(int camX, int camY, const Soldier* playerSoldier);

  private:
    void forgetSoldier(const Soldier* soldier);
    std::list<Soldier>::iterator removeDead(std::list<Soldier>::iterator it, const Soldier* playerSoldier,
                                            bool& removedPlayer);
    void drawSoldier(const Soldier& soldier, int camX, int camY);
    Army* opponent_ = nullptr;
    render::Sprite* soldierImages_ = nullptr;
    audio::SoundEffects* sounds_ = nullptr;
    render::Sprite* bulletImage_ = nullptr;
    render::Sprite* bombImage_ = nullptr;
    render::Sprite* shrapnelImage_ = nullptr;
};

// Sets up the two sides of a battle: the Allied side advances to the right, the Axis side to the
// left, each the other's opponent.
void faceEachOther(Army& allied, Army& axis);

}  // namespace battle
