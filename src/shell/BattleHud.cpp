/*
 * Draws the player's battle overlays from soldier, army and cursor state, and each function stands
 * alone. ClassChoice carries the class selection from frame to frame, and its latch turns a held
 * key into a single step. The mortar arc and the heat ring share one tick sprite and one scheme: a
 * tick every 30 degrees on a circle, rotated to its angle. drawFade lowers the caller's fadeAlpha
 * on every call and draws only while that value is above zero.
 */
#include "shell/BattleHud.h"

#include <cmath>
#include <cstdio>

#include "battle/SoldierImages.h"

namespace shell {

namespace {

// Degrees to radians as the indicator ticks have always been placed.
constexpr double kTickRadians = 0.01745277777777778;

}  // namespace

void ClassChoice::step(bool upDown, bool downDown) {
    if (upDown) {
        // The latch is tested before stepping, so a held key steps only once; from 0, a fresh up
        // press gives -1, which wraps to 3. Up wins when both keys are held.
        if (!classKeyLatch && --selectedClass < 0)
            selectedClass = 3;
        classKeyLatch = true;
    } else if (downDown) {
        if (!classKeyLatch && ++selectedClass > 3)
            selectedClass = 0;
        classKeyLatch = true;
    } else {
        classKeyLatch = false;
    }
}

void drawPlayerMarker(GameAssets& assets, const battle::Soldier& soldier, float camX, float camY,
                      bool inSmoke, bool allied) {
    render::Sprite& marker = assets.alliedSoldiers[battle::soldier_image::kPlayerMarker];
    marker.draw(soldier.x - camX, soldier.y - 12.0f - camY, true, kMarkerColour);
    if (inSmoke)
        marker.draw(soldier.x - camX, soldier.y - 12.0f - camY, true,
                    allied ? kAlliedMarkerInSmoke : kAxisMarkerInSmoke);
}

void drawMortarArc(GameAssets& assets, const battle::Soldier& soldier, float camX, float camY, bool allied) {
    // Written as !(power > 0) so that a zero, negative or NaN power draws nothing.
    if (soldier.soldierClass != battle::Artillery || !(soldier.mortarPower > 0.0f))
        return;
    render::Sprite& tick = assets.alliedSoldiers[battle::soldier_image::kPowerIndicator];
    const std::uint32_t colour = allied ? 0xFF00FF00u : 0xFFFF0000u;
    // One tick for each started 30 units of power: power 75 gives ticks at 0, 30 and 60.
    for (int a = 0; static_cast<float>(a) < soldier.mortarPower; a += 30) {
        // The position and the offset are each truncated to whole pixels; a = 0 gives offsets (0,
        // -15), which is the header's straight up.
        const float x = static_cast<float>(static_cast<int>(soldier.x)) - camX +
                        static_cast<float>(static_cast<int>(std::sin(a * kTickRadians) * 15));
        const float y = static_cast<float>(static_cast<int>(soldier.y)) - camY - 12.0f +
                        static_cast<float>(static_cast<int>(std::cos(a * kTickRadians) * -15));
        tick.drawRotated(x, y, static_cast<float>(a), colour);
    }
}

std::uint32_t heatRingColour(const battle::Soldier& soldier) {
    if (soldier.overheated)
        return 0xFFFF0000u;
    // Heat 0.5 gives warm = 77 + 100 = 177 and cool = 127; heat 1 gives 255 and 0. Warm fills the
    // two middle bytes and cool fills the lowest.
    const std::uint32_t warm =
        static_cast<std::uint32_t>(static_cast<int>(155.0f * soldier.heat) + 100) & 0xFFu;
    const std::uint32_t cool =
        static_cast<std::uint32_t>(static_cast<int>((1.0f - soldier.heat) * 255.0f)) & 0xFFu;
    return 0xFF000000u | (warm << 16) | (warm << 8) | cool;
}

void drawHeatRing(GameAssets& assets, const battle::Soldier& soldier, float cursorX, float cursorY) {
    if ((soldier.soldierClass != battle::Assault && soldier.soldierClass != battle::Support) ||
        !(soldier.heat > 0.0f))
        return;
    render::Sprite& tick = assets.alliedSoldiers[battle::soldier_image::kPowerIndicator];
    const std::uint32_t colour = heatRingColour(soldier);
    // Heat is a fraction of a full turn: heat 0.25 gives 90, so three ticks.
    for (int a = 0; static_cast<float>(a) < soldier.heat * 360.0f; a += 30) {
        // The cursor is already in screen space, so no camera offset is subtracted; the radius is
        // 13.
        const float x =
            static_cast<float>(static_cast<int>(cursorX) + static_cast<int>(std::sin(a * kTickRadians) * 13));
        const float y = static_cast<float>(static_cast<int>(cursorY) +
                                           static_cast<int>(std::cos(a * kTickRadians) * -13));
        tick.drawRotated(x, y, static_cast<float>(a), colour);
    }
}

void drawRespawnScreen(GameAssets& assets, const battle::Army& playerArmy, int selectedClass, bool allied,
                       int width, int height) {
    const float cx = static_cast<float>(width / 2);
    const float cy = static_cast<float>(height / 2);
    const std::uint32_t countdown = allied ? 0xA000FF00u : 0xA0FF0000u;
    const std::uint32_t names = allied ? 0x4000FF00u : 0x40FF0000u;
    const std::uint32_t chosen = allied ? 0x7000FF00u : 0x70FF0000u;
    if (playerArmy.reinforcementTimer > 0.0f) {
        char number[16];
        // The timer is truncated, then divided by 30 in integers: 95 shows 3, and a timer between
        // 0 and 30 shows 0.
        std::snprintf(number, sizeof number, "%d", static_cast<int>(playerArmy.reinforcementTimer) / 30);
        assets.bigFont.draw(cx, cy - 128.0f, countdown, number, true);
    }
    static constexpr const char* kClassNames[4] = {"Assault", "Recon", "Support", "Artillery"};
    for (int i = 0; i < 4; ++i)
        assets.mediumFont.draw(cx, cy - 64.0f + 64.0f * static_cast<float>(i), names, kClassNames[i], true);
    // The chosen name is drawn again over its dim copy, using the same row formula; an index
    // outside 0..3 leaves every name dim.
    if (selectedClass >= 0 && selectedClass < 4)
        assets.mediumFont.draw(cx, cy - 64.0f + 64.0f * static_cast<float>(selectedClass), chosen,
                               kClassNames[selectedClass], true);
}

void drawFade(platform::DrawDevice& device, float& fadeAlpha, float elapsed, int width, int height) {
    // Scaled by elapsed, so a fade starting at 255 lasts about 64 time units however the calls
    // divide that time.
    fadeAlpha -= 4.0f * elapsed;
    if (!(fadeAlpha > 0.0f)) {
        fadeAlpha = 0.0f;
        return;
    }
    // Only the top byte is set, so the quad is black at the fade's current opacity.
    const std::uint32_t colour = (static_cast<std::uint32_t>(static_cast<int>(fadeAlpha)) & 0xFFu) << 24;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float corners[4][4] = {{0, 0, 0, 0}, {w, 0, 1, 0}, {w, h, 1, 1}, {0, h, 0, 1}};
    platform::Vertex quad[4];
    for (int i = 0; i < 4; ++i) {
        quad[i].x = corners[i][0];
        quad[i].y = corners[i][1];
        quad[i].z = 0.5f;
        quad[i].rhw = 0.1f;
        quad[i].colour = colour;
        quad[i].u = corners[i][2];
        quad[i].v = corners[i][3];
    }
    device.setTexture(nullptr);
    // With no texture set, the vertex colour fills a fan of two triangles over the four screen
    // corners.
    device.draw(platform::Primitive::TriangleFan, 2, quad);
}

}  // namespace shell
