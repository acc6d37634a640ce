// The army's soldiers on screen, assembled from the side's soldier images; the draw is also
// where the dead leave the list.
#include "battle/Army.h"

#include <cmath>

#include "battle/SoldierImages.h"
#include "render/Sprite.h"

namespace battle {

namespace {

namespace img = soldier_image;

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kFlashTint = 0xFFFFFF00u;

// Bob of the head and weapon for each image of the walk cycle.
constexpr int kBobX[7] = {0, 1, 2, 1, 1, 0, 0};
constexpr int kBobY[7] = {0, 1, 0, 0, -1, -2, 0};

// Truncates toward zero, so -2.7 becomes -2 and 2.7 becomes 2.
float whole(float v) {
    return std::trunc(v);
}

// Draws with the plain or the mirrored form of a sprite operation.
struct Facing {
    bool left;
    float aim;  // rotation of head, rifle and flash: -aimAngle, or -aimAngle - 180 mirrored

    void place(render::Sprite& sprite, float x, float y, bool centred) const {
        if (left)
            sprite.drawMirrored(x, y, centred, kWhite);
        else
            sprite.draw(x, y, centred, kWhite);
    }
    void turn(render::Sprite& sprite, float x, float y, float angle) const {
        if (left)
            sprite.drawRotatedMirrored(x, y, angle, kWhite);
        else
            sprite.drawRotated(x, y, angle, kWhite);
    }
};

// Draws with additive blending (One, One) and then restores SrcAlpha/InvSrcAlpha. Without a device
// the blend is left as it was. The rotation is never mirrored.
void drawFlash(platform::DrawDevice* device, render::Sprite& flash, float x, float y, float aimAngle) {
    if (device)
        device->setBlend(platform::BlendFactor::One, platform::BlendFactor::One);
    flash.drawRotated(x, y, -aimAngle, kFlashTint);
    if (device)
        device->setBlend(platform::BlendFactor::SrcAlpha, platform::BlendFactor::InvSrcAlpha);
}

}  // namespace

// Dead soldiers are removed here even when nothing is drawn. removeDead returns the next position
// and may set removedPlayer, which is returned so the caller learns the player's soldier is gone.
bool Army::drawSoldiers(int camX, int camY, const Soldier* playerSoldier) {
    bool removedPlayer = false;
    for (auto it = soldiers.begin(); it != soldiers.end();) {
        if (it->dead) {
            it = removeDead(it, playerSoldier, removedPlayer);
            continue;
        }
        const Soldier& s = *it;
        // The iterator moves on before drawing; s still refers to the current soldier.
        ++it;
        if (!soldierImages_)
            continue;
        float fx = static_cast<float>(camX);
        float fy = static_cast<float>(camY);
        // There is a 16 px margin on each side, and the vertical test uses the feet and a point 32
        // px above them. With camY 0 and viewHeight 600, y must lie strictly between 0 and 632.
        bool visible = fx < s.x + 16.0f && s.x - 16.0f < fx + static_cast<float>(viewWidth) && fy < s.y &&
                       s.y - 32.0f < fy + static_cast<float>(viewHeight);
        if (visible)
            drawSoldier(s, camX, camY);
    }
    return removedPlayer;
}

void Army::drawSoldier(const Soldier& s, int camXi, int camYi) {
    render::Sprite* images = soldierImages_;
    const float camX = static_cast<float>(camXi);
    const float camY = static_cast<float>(camYi);
    // Body images are placed by their top-left corner at sy - h2, so the last 2 px of the first
    // image's height hang below the feet.
    const float w2 = static_cast<float>(images[0].width() / 2);
    const float h2 = static_cast<float>(images[0].height() - 2);
    // Heads, rifles and health points use truncated anchors; bodies use the fractional ones.
    const float ix = whole(s.x) - camX;  // whole-pixel anchors
    const float iy = whole(s.y) - camY;
    const float sx = s.x - camX;  // fractional anchors
    const float sy = s.y - camY;
    platform::DrawDevice* device = images[0].device();

    const bool left = facesLeft(s);
    const Facing facing{left, left ? -s.aimAngle - 180.0f : -s.aimAngle};
    // Negative charge counts as 0. lift is 2·sin(charge) in radians, so charge 0 gives 0, 1 gives
    // about 1.68 and 2 gives about 1.82 px upward.
    int charge = static_cast<int>(s.throwCharge);
    if (charge < 0)
        charge = 0;
    const float lift = static_cast<float>(2.0 * std::sin(static_cast<double>(charge)));

    if (s.parachuting) {
        float phi = s.parachuteSway;
        // Alpha comes from dropFade in the top byte; dropFade 128 gives 0x80FFFFFF.
        std::uint32_t tint = (static_cast<std::uint32_t>(static_cast<int>(s.dropFade)) << 24) | 0x00FFFFFFu;
        // The canopy shifts up to 3 px and tilts up to 2.5 degrees, while the hanging figure tilts
        // up to 10 degrees.
        images[img::kCanopy].drawRotated(sx + 3.0f * std::sin(phi), sy - 47.0f, 2.5f * std::sin(phi), tint);
        images[img::kHanging].drawRotated(sx, sy - 15.0f, 10.0f * std::sin(phi), tint);
    } else if (s.walkFrame >= 0 && s.walkFrame <= 6) {
        // Facing left plays the cycle backwards in both the body image and the bob. For example,
        // walkFrame 1 uses image 5 and bob (0, -2).
        int f = left ? 6 - s.walkFrame : s.walkFrame;
        float ox = static_cast<float>(kBobX[f]);
        float oy = static_cast<float>(kBobY[f]);
        float hx = left ? ix - ox + 2.0f : ix + ox;
        facing.turn(images[img::kHead], hx, iy - 22.0f + oy, facing.aim);
        facing.place(images[img::kWalk0 + f], sx - w2, sy - h2, false);
        float weaponY = iy - 20.0f + oy - lift;
        // The carried mortar is drawn level and does not follow aimAngle.
        if (s.soldierClass == Artillery) {
            if (left)
                images[img::kMortarCarried].drawRotatedMirrored(hx, weaponY, 1.0f, kWhite);
            else
                images[img::kMortarCarried].draw(hx, weaponY, true, kWhite);
        } else {
            facing.turn(images[img::kRifle], hx, weaponY, facing.aim);
        }
        // The flash sits at ix + ox, not at hx, so when facing left it lies on the opposite side
        // of the anchor from the head.
        if (s.muzzleFlash > 0.0f)
            drawFlash(device, images[img::kMuzzleFlash], ix + ox, weaponY, s.aimAngle);
    } else {
        // This is the drop to prone. With proneAngle 90 and proneProgress 45, p is 0.5, so the
        // figure is lifted 3 px and rotated to the midpoint.
        if (s.proneProgress > 0.0f && s.proneProgress < s.proneAngle) {
            float p = 1.0f - s.proneProgress / s.proneAngle;
            if (left)
                images[img::kHalfProne].drawRotatedMirrored(sx, sy - 6.0f * p, 90.0f - s.proneProgress,
                                                            kWhite);
            else
                images[img::kHalfProne].drawRotated(sx, sy - 6.0f * p, -90.0f + s.proneProgress, kWhite);
        } else if (s.proneProgress > 0.0f) {
            // Fully prone: the body follows the slope, and the head and rifle are placed at
            // truncated prone points set elsewhere.
            facing.turn(images[img::kProneBody], sx, sy, -s.slopeAngle);
            facing.turn(images[img::kProneHead], whole(s.proneHeadX) - camX, whole(s.proneHeadY) - camY,
                        facing.aim);
            facing.turn(images[img::kRifle], whole(s.proneMuzzleX) - camX,
                        whole(s.proneMuzzleY) - camY - lift, facing.aim);
        } else if (s.crouch > 0.0f && s.soldierClass != Artillery) {
            facing.place(images[img::kCrouchLegs], sx - w2, sy - h2, false);
            // The crouch value is both the body's rotation in degrees and, divided by 240, the
            // radians of a lift of up to 5 px.
            float bodyY = sy - 6.0f + 5.0f * std::sin(s.crouch / 240.0f);
            if (left)
                images[img::kCrouchBody].drawRotatedMirrored(sx + 1.0f, bodyY, -s.crouch, kWhite);
            else
                images[img::kCrouchBody].drawRotated(sx - 1.0f, bodyY, s.crouch, kWhite);
        } else if (s.soldierClass == Artillery) {
            // Facing left, the deployed mortar is drawn from its top-left corner; facing right, it
            // is centred at (ix, iy-14).
            if (left) {
                images[img::kMortarDeployed].drawMirrored(sx - w2, sy - h2, false, kWhite);
                images[img::kHead].drawRotatedMirrored(ix - 1.0f, iy - 15.0f, facing.aim, kWhite);
            } else {
                images[img::kMortarDeployed].draw(ix, iy - 14.0f, true, kWhite);
                images[img::kHead].drawRotated(ix + 1.0f, iy - 15.0f, facing.aim, kWhite);
            }
            if (s.mortarSetup != 0.0f) {
                // The tube is shown only while mortarSetup is nonzero, rotated by it and raised
                // like the crouching body.
                float tubeY = iy - 12.0f + 5.0f * std::sin(s.mortarSetup / 240.0f);
                if (left)
                    images[img::kMortarTube].drawRotatedMirrored(ix, tubeY, -s.mortarSetup, kWhite);
                else
                    images[img::kMortarTube].drawRotated(ix, tubeY, s.mortarSetup, kWhite);
            }
        } else {
            float gunX = left ? ix + 1.0f : ix;
            facing.turn(images[img::kHead], gunX, iy - 16.0f, facing.aim);
            // walkFrame is compared with an image index here, so the stopping pose shows only when
            // it equals img::kStopping.
            facing.place(images[s.walkFrame == img::kStopping ? img::kStopping : img::kStanding], sx - w2,
                         sy - h2, false);
            facing.turn(images[img::kRifle], gunX, iy - 14.0f - lift, facing.aim);
        }
        if (s.muzzleFlash > 0.0f) {
            // The flash sits at the prone muzzle if s.prone is set; otherwise it uses the standing
            // rifle point, also for crouching and deployed soldiers.
            if (s.prone)
                drawFlash(device, images[img::kMuzzleFlash], whole(s.proneMuzzleX) - camX,
                          whole(s.proneMuzzleY) - camY - lift, s.aimAngle);
            else
                drawFlash(device, images[img::kMuzzleFlash], ix, iy - 14.0f - lift, s.aimAngle);
        }
    }

    // Health marker in the side's colour, point-filtered so it stays crisp.
    if (s.health < 1 || s.health > 3)
        return;
    // The point filter is reset to textureFilter after the marker, and is not touched if health is
    // out of range.
    if (device)
        device->setFilter(platform::Filter::Point, platform::Filter::Point);
    float mx = sx;
    float my = sy - 24.0f;
    // The marker sits 24 px above the feet, or 30 px while moving. Going prone moves it by q
    // toward 5 px above the prone head; q 1 puts it at (proneHeadX, proneHeadY-5).
    if (s.move != 0) {
        my = sy - 30.0f;
    } else if (s.proneProgress > 0.0f) {
        float q = s.proneProgress / s.proneAngle;
        mx = (1.0f - q) * s.x + q * s.proneHeadX - camX;
        my = (1.0f - q) * (s.y - 24.0f) + q * (s.proneHeadY - 5.0f) - camY;
    }
    // Health 1, 2 or 3 selects kHealth1, kHealth1+1 or kHealth1+2.
    images[img::kHealth1 - 1 + s.health].draw(mx, my, true, teamColour);
    if (device) {
        auto filter = static_cast<platform::Filter>(textureFilter);
        device->setFilter(filter, filter);
    }
}

}  // namespace battle
