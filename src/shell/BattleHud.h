#pragma once
// What the battle frame draws for the player on top of the world: the marker over his
// soldier, the mortar power arc, the rifle heat ring, the respawn screen with the class
// choice, and the black fade that opens every battlefield.
#include <cstdint>

#include "battle/Army.h"
#include "platform/DrawDevice.h"
#include "shell/Assets.h"

namespace shell {

// The class of the player's next soldier, stepped with the up and down keys on the respawn
// screen. The latch makes one press one step.
struct ClassChoice {
    int selectedClass = battle::Assault;
    bool classKeyLatch = false;

    // Respawn screen: up steps back, down steps forward, each wrapping over the four classes.
    void step(bool upDown, bool downDown);
    // While a soldier is steered: a key held when he lands must not change the next choice.
    void holdLatch(bool upDown, bool downDown) { classKeyLatch = upDown || downDown; }
};

constexpr std::uint32_t kMarkerColour = 0x90FFFFFFu;
constexpr std::uint32_t kAlliedMarkerInSmoke = 0xFF00A000u;
constexpr std::uint32_t kAxisMarkerInSmoke = 0xFFFF0000u;

// The marker above the soldier's head; drawn a second time in the side's colour when smoke
// covers him, so he is not lost from sight.
void drawPlayerMarker(GameAssets& assets, const battle::Soldier& soldier, float camX, float camY,
                      bool inSmoke, bool allied);
// Artillery: one tick every 30 degrees of mortar power, clockwise from straight up.
void drawMortarArc(GameAssets& assets, const battle::Soldier& soldier, float camX, float camY, bool allied);
// Assault and Support: the rifle's heat as a ring around the cursor, red when overheated.
void drawHeatRing(GameAssets& assets, const battle::Soldier& soldier, float cursorX, float cursorY);
std::uint32_t heatRingColour(const battle::Soldier& soldier);

// Countdown to the next wave and the four class names, the chosen one brighter.
void drawRespawnScreen(GameAssets& assets, const battle::Army& playerArmy, int selectedClass, bool allied,
                       int width, int height);

// The black fade: falls by 4 per time unit and draws while it is above 0.
void drawFade(platform::DrawDevice& device, float& fadeAlpha, float elapsed, int width, int height);

}  // namespace shell
