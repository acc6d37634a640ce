// The army's projectiles: rifle shots, throws and shells launched, their flight, the hits they
// make on soldiers, and their drawing and removal.
#include "battle/Army.h"

#include <cmath>
#include <cstdlib>

#include "audio/SoundEffects.h"
#include "battle/Angles.h"
#include "battle/BattleEffects.h"
#include "render/Sprite.h"
#include "world/Terrain.h"

namespace battle {

namespace {

bool solidForProjectiles(const world::Terrain& terrain, float x, float y) {
    return terrain.findPolygonAt(x, y, false) != nullptr;
}

// Samples per move: bullets one per 5 px of their nominal travel.
float bulletSamples(const Bullet& b, float dt) {
    float n = (b.recon ? 15.0f : 10.0f) * dt / 5.0f;
    return n == 0.0f ? 0.001f : n;
}

// Shrapnel one per 6 px of the distance actually travelled.
float shrapnelSamples(const Shrapnel& s) {
    float n = distance(s.previousX, s.previousY, s.x, s.y) / 6.0f;
    return n == 0.0f ? 0.001f : n;
}

float randomFloat(int modulus) {
    return static_cast<float>(std::rand() % modulus);
}

// The remainder of a negated draw: between -(modulus - 1) and 0.
float negativeRandom(int modulus) {
    return static_cast<float>((-std::rand()) % modulus);
}

void addDirt(BattleEffects& effects, float x, float y, float vx, float vy, float gravity, float life,
             float fade) {
    effects.addParticle(x, y, vx, vy, gravity, life, fade, effect_image::kDirt, 100, 130, 60);
}

void tintMarkerSmoke(SmokePuff& puff) {
    puff.red = 255;
    puff.green = 200;
    puff.blue = 200;
}

// One smoke puff of a burst, at a random point just above (x, y); the caller draws the rest.
struct PuffSpread {
    float vxDivisor;
    int vyModulus;
    float vyDivisor;
    int lifeBase;
    float fade;
    float growth;
    float size;
};

void addBurstPuff(BattleEffects& effects, float x, float y, const PuffSpread& p) {
    float px = x - 10.0f + randomFloat(20);
    float py = y - randomFloat(20);
    float vx = (randomFloat(20) - 10.0f) / p.vxDivisor;
    float vy = negativeRandom(p.vyModulus) / p.vyDivisor;
    float life = randomFloat(20) + static_cast<float>(p.lifeBase);
    effects.addSmokePuff(px, py, vx, vy, life, p.fade, p.growth, p.size);
}

void burstExplosive(Army& army, BattleEffects& effects, float x, float y) {
    effects.addExplosion(x, y, nullptr, false);
    for (int i = 0; i < 6; ++i) {
        float vx = (randomFloat(20) - 10.0f) / 10.0f;
        float vy = -2.0f - randomFloat(2);
        float life = 300.0f + randomFloat(100);
        addDirt(effects, x, y, vx, vy, 0.12f, life, 2.0f);
    }
    for (int i = 0; i < 6; ++i)
        addBurstPuff(effects, x, y, {40.0f, 20, 50.0f, 90, 1.0f, 0.0f, 1.0f});
    float vx1 = -(10.0f + randomFloat(10)) / 10.0f;
    float vy1 = -(20.0f + randomFloat(20)) / 10.0f;
    army.addShrapnel(x, y, vx1, vy1);
    float vx2 = (randomFloat(10) + 10.0f) / 10.0f;
    float vy2 = -(20.0f + randomFloat(20)) / 10.0f;
    army.addShrapnel(x, y, vx2, vy2);
    float vx3 = (randomFloat(40) - 20.0f) / 10.0f;
    float vy3 = -(20.0f + randomFloat(20)) / 10.0f;
    army.addShrapnel(x, y, vx3, vy3);
}

// A quick white burst, a lasting cloud in two layers and a few fast wisps.
void burstSmoke(BattleEffects& effects, float x, float y) {
    for (int i = 0; i < 4; ++i)
        addBurstPuff(effects, x, y, {20.0f, 20, 80.0f, 80, 0.7f, 0.0025f, 1.0f});
    for (int i = 0; i < 4; ++i)
        addBurstPuff(effects, x, y, {40.0f, 10, 200.0f, 240, 0.25f, 0.004f, 1.0f});
    for (int i = 0; i < 12; ++i)
        addBurstPuff(effects, x, y, {30.0f, 10, 120.0f, 240, 0.25f, 0.004f, 1.0f});
    for (int i = 0; i < 4; ++i)
        addBurstPuff(effects, x, y, {3.0f, 10, 20.0f, 200, 3.0f, 0.004f, 0.3f});
}

void markerSmoke(BattleEffects& effects, Bomb& b) {
    if (b.firstPuff) {
        float px = b.x + (randomFloat(10) - 5.0f) / 10.0f;
        float vy = -randomFloat(20) / 300.0f;
        float life = randomFloat(20) + 220.0f;
        tintMarkerSmoke(effects.addSmokePuff(px, b.y, 0.0f, vy, life, 0.3f, 0.004f, 1.5f));
        b.firstPuff = false;
    }
    float px = b.x + (randomFloat(10) - 5.0f) / 5.0f;
    float py = b.y - randomFloat(10);
    float vx = (randomFloat(20) - 10.0f) / 80.0f;
    float vy = -0.5f - randomFloat(20) / 25.0f;
    float life = randomFloat(20) + 150.0f;
    tintMarkerSmoke(effects.addSmokePuff(px, py, vx, vy, life, 0.6f, 0.01f, 1.0f));
}

bool inDrawView(float x, float y, int camX, int camY, int viewWidth, int viewHeight) {
    return x > static_cast<float>(camX - 16) && x < static_cast<float>(camX + viewWidth + 16) &&
           y > static_cast<float>(camY - 16) && y < static_cast<float>(camY + viewHeight + 16);
}

// The part of a soldier a flying object can wound: three small squares along a body lying
// more than halfway down, else an upright box whose top depends on the posture.
struct Body {
    bool lying = false;
    float x[3] = {};
    float y[3] = {};
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;

    explicit Body(const Soldier& s) {
        lying = s.proneProgress > 0.0f && s.proneProgress > s.proneAngle / 2.0f;
        for (int i = 0; i < 3; ++i) {
            x[i] = s.proneBodyX[i];
            y[i] = s.proneBodyY[i];
        }
        left = s.x - 4.0f;
        right = s.x + 4.0f;
        bottom = s.y;
        if (s.move != 0)
            top = s.y - 28.0f;
        else if (s.crouch >= 30.0f)
            top = s.y - 13.0f;
        else
            top = s.y - 20.0f;
    }

    bool contains(float px, float py) const {
        if (!lying)
            return px > left && px < right && py > top && py < bottom;
        for (int i = 0; i < 3; ++i) {
            if (px > x[i] - 4.0f && px < x[i] + 4.0f && py > y[i] - 4.0f && py < y[i] + 4.0f)
                return true;
        }
        return false;
    }
};

// Walks the last move of an object from its current position back toward the previous one
// and wounds the soldier at the first sample inside his body. True on a hit.
// `steadyBlood`: a bullet in a body lying down throws its drop at a fixed speed.
template <typename Object>
bool strike(Object& o, float samples, const Body& body, Soldier& soldier, BattleEffects& effects,
            bool steadyBlood) {
    float step = 1.0f / samples;
    for (float f = 0.0f; f < 1.0f; f += step) {
        float px = (1.0f - f) * o.x + f * o.previousX;
        float py = (1.0f - f) * o.y + f * o.previousY;
        if (!body.contains(px, py))
            continue;
        soldier.health -= 1;
        o.x = soldier.x;
        float direction = o.previousX < soldier.x ? 1.0f : -1.0f;
        // The spread is drawn also where it is not used, so the draws after it stay the same.
        float spreadX = randomFloat(10) / 10.0f;
        float spreadY = randomFloat(10) / 10.0f;
        if (steadyBlood)
            spreadX = spreadY = 0.0f;
        float vx = 0.5f + spreadX;
        float vy = -0.5f - spreadY;
        float life = 500.0f + randomFloat(100);
        effects.addParticle(o.x, o.y, direction * vx, vy, 0.1f, life, 30.0f, effect_image::kBlood, 255, 255,
                            255);
        o.spent = true;
        soldier.underFire = 75.0f;
        return true;
    }
    return false;
}

// A projectile leaves (x, y) along the heading and starts half a step ahead, its previous
// position at the muzzle.
template <typename Projectile>
void launch(Projectile& p, float x, float y, float heading, float speed) {
    Velocity v = headingVelocity(heading, speed);
    p.vx = v.vx;
    p.vy = v.vy;
    p.previousX = x;
    p.previousY = y;
    p.x = x + p.vx / 2.0f;
    p.y = y + p.vy / 2.0f;
}

}  // namespace

Bullet& Army::fireBullet(float x, float y, float heading, Soldier* shooter, float speed, bool recon) {
    Bullet& b = bullets.emplace_back();
    launch(b, x, y, heading, speed);
    b.heading = heading;
    b.recon = recon;
    b.shooter = shooter;
    return b;
}

Bomb& Army::throwBomb(float x, float y, float bounces, int kind, float heading, float speed) {
    Bomb& b = bombs.emplace_back();
    launch(b, x, y, heading, speed);
    b.bounces = static_cast<int>(bounces);
    b.kind = kind;
    return b;
}

Shrapnel& Army::addShrapnel(float x, float y, float vx, float vy) {
    Shrapnel& s = shrapnel.emplace_back();
    s.x = x + vx;
    s.y = y + vy;
    s.previousX = x;
    s.previousY = y;
    s.vx = vx;
    s.vy = vy;
    s.spin = static_cast<float>(std::rand() % 360);
    return s;
}

void Army::updateBullets(const world::Terrain& terrain, float dt, BattleEffects& effects,
                         std::uint32_t nowMs) {
    const float width = terrain.maxX;
    const float top = terrain.minY;
    for (Bullet& b : bullets) {
        if (b.shooter && b.shooter->dead)
            b.shooter = nullptr;
        b.vy += 0.1f * dt;
        b.heading = -angleBetween(0.0f, 0.0f, b.vx, b.vy);
        b.previousX = b.x;
        b.previousY = b.y;
        b.x += dt * b.vx;
        b.y += dt * b.vy;

        // Sampled from the new position back toward the old one, so that a fast bullet cannot
        // pass through a thin wall between two frames.
        float step = 1.0f / bulletSamples(b, dt);
        for (float f = 0.0f; f < 1.0f; f += step) {
            float px = (1.0f - f) * b.x + f * b.previousX;
            float py = (1.0f - f) * b.y + f * b.previousY;
            if (solidForProjectiles(terrain, px, py)) {
                // The walk goes on from the moved position, so one move may strike twice.
                b.x = px;
                b.y = py;
                b.spent = true;
                if (b.shooter)
                    b.shooter->missCount += 1;
                for (int i = 0; i < 3; ++i) {
                    float vx = randomFloat(4) - 2.0f;
                    float vy = -1.0f - randomFloat(2);
                    float life = 300.0f + randomFloat(150);
                    addDirt(effects, px, py, vx, vy, 0.1f, life, 30.0f);
                }
            }
            // The trail: one puff per sample whenever the clock has moved since the previous
            // update, which at any real frame rate is always.
            if (nowMs - b.lastTrailTime > 0u) {
                float vy = negativeRandom(10) / 40.0f;
                float life = b.recon ? randomFloat(20) + 50.0f : randomFloat(10) + 20.0f;
                effects.addSmokePuff(px, py, 0.0f, vy, life, 1.0f, 0.004f, b.recon ? 0.2f : 0.15f);
            }
        }
        b.lastTrailTime = nowMs;

        if (!b.spent && (b.x < 0.0f || b.x > width + 16.0f || b.y > 0.0f || b.y < top - 600.0f)) {
            b.spent = true;
            if (b.shooter)
                b.shooter->missCount += 1;
        }
    }
}

void Army::updateBombs(const world::Terrain& terrain, float dt, BattleEffects& effects) {
    const float h = dt / 2.0f;
    const float width = terrain.maxX;
    // Shells called by a marker are appended while the list is walked and fly in this same
    // update, as with any list walked link by link.
    for (auto it = bombs.begin(); it != bombs.end(); ++it) {
        Bomb& b = *it;
        b.vy += h * 2.7f * 0.3f;
        if (b.vy > 20.0f)
            b.vy = 20.0f;
        b.previousX = b.x;
        b.previousY = b.y;
        b.x += h * b.vx;
        b.y += h * b.vy;

        if (solidForProjectiles(terrain, b.x, b.y)) {
            // Back onto the surface: up when falling or deep in the ground, down when it rose
            // into an overhang.
            if (b.vy > 0.0f || solidForProjectiles(terrain, b.x, b.y + 15.0f)) {
                while (solidForProjectiles(terrain, b.x, b.y))
                    b.y -= 1.0f;
            } else {
                while (solidForProjectiles(terrain, b.x, b.y))
                    b.y += 1.0f;
            }

            if (b.bounces > 0) {
                b.vy = -b.vy;
                // A wall ahead: bounce sideways instead.
                if (solidForProjectiles(terrain, b.x + 2.0f * b.vx, b.y + 2.0f * b.vy)) {
                    b.vy = -b.vy;
                    b.vx = -b.vx;
                }
                b.vx /= 3.0f;
                b.vy /= 3.0f;
                b.bounces -= 1;
            } else if (b.kind == BarrageMarker) {
                b.vx = 0.0f;
                b.puffTimer -= h;
                b.lifeTimer -= h;
                b.shellTimer -= h;
                if (b.puffTimer <= 0.0f) {
                    markerSmoke(effects, b);
                    b.puffTimer = 5.0f;
                }
                if (b.shellTimer <= 0.0f) {
                    float shellX = b.x - 200.0f + static_cast<float>(std::rand() % 400);
                    float shellY = b.y - 850.0f;
                    b.shellTimer = 25.0f;
                    // List nodes never move, so `b` stays valid past the append.
                    throwBomb(shellX, shellY, 0.0f, Shell, 270.0f, 0.0f);
                }
                if (b.lifeTimer <= 0.0f)
                    b.spent = true;
            } else {
                b.spent = true;
                if (b.kind == Grenade || b.kind == Shell)
                    burstExplosive(*this, effects, b.x, b.y);
                else if (b.kind == SmokeGrenade)
                    burstSmoke(effects, b.x, b.y);
            }
        }

        if (b.x < 0.0f || b.y > 0.0f || b.x > width + 10.0f)
            b.spent = true;
    }
}

void Army::updateShrapnel(const world::Terrain& terrain, float dt) {
    const float width = terrain.maxX;
    for (Shrapnel& s : shrapnel) {
        s.vy += 0.14f * dt;
        s.previousX = s.x;
        s.previousY = s.y;
        s.x += dt * s.vx;
        s.y += dt * s.vy;
        s.spin += 5.0f * dt;
        if (s.spin > 355.0f)
            s.spin = 0.0f;
        if (solidForProjectiles(terrain, s.x, s.y) || s.x < 0.0f || s.y > 0.0f || s.x > width + 10.0f)
            s.spent = true;
    }
}

void Army::applyHits(Army& enemy, Soldier& soldier, BattleEffects& effects, float dt,
                     const Soldier* playerSoldier) {
    const Body body(soldier);
    const bool isPlayer = &soldier == playerSoldier;
    for (Bullet& b : enemy.bullets) {
        strike(b, bulletSamples(b, dt), body, soldier, effects, body.lying);
        if (!isPlayer)
            continue;
        float sx = soldier.x;
        bool crossed = (b.previousX < sx && sx <= b.x) || (b.x <= sx && sx < b.previousX);
        if (std::fabs(std::trunc(soldier.y) - b.y) < 80.0f && crossed) {
            int variant = std::rand() % 4;
            if (sounds_)
                sounds_->bulletWhiz[static_cast<std::size_t>(variant)].play(0.0f, 0.0f, false);
        }
    }
    // Fragments wound friend and foe alike.
    for (Shrapnel& s : enemy.shrapnel)
        strike(s, shrapnelSamples(s), body, soldier, effects, false);
    for (Shrapnel& s : shrapnel)
        strike(s, shrapnelSamples(s), body, soldier, effects, false);
}

void Army::drawBullets(int camX, int camY) {
    platform::DrawDevice* device = bulletImage_ ? bulletImage_->device() : nullptr;
    if (device)
        device->setBlend(platform::BlendFactor::One, platform::BlendFactor::One);
    for (auto it = bullets.begin(); it != bullets.end();) {
        Bullet& b = *it;
        if (bulletImage_ && inDrawView(b.x, b.y, camX, camY, viewWidth, viewHeight))
            bulletImage_->drawRotated(b.x - static_cast<float>(camX), b.y - static_cast<float>(camY),
                                      b.heading, 0xFFFFFF00u);
        if (!b.spent) {
            ++it;
            continue;
        }
        float x = b.x, y = b.y;
        it = bullets.erase(it);
        if (sounds_)
            sounds_->bulletHit.play(x, y, true);
    }
    if (device)
        device->setBlend(platform::BlendFactor::SrcAlpha, platform::BlendFactor::InvSrcAlpha);
}

void Army::drawBombs(int camX, int camY) {
    for (auto it = bombs.begin(); it != bombs.end();) {
        Bomb& b = *it;
        if (bombImage_ && inDrawView(b.x, b.y, camX, camY, viewWidth, viewHeight))
            bombImage_->draw(b.x - static_cast<float>(camX), b.y - static_cast<float>(camY), true,
                             0xFFFFFFF0u);
        if (!b.spent) {
            ++it;
            continue;
        }
        float x = b.x, y = b.y;
        int kind = b.kind;
        it = bombs.erase(it);
        audio::SoundEffect* sound = nullptr;
        if (kind == Grenade) {
            int variant = std::rand() % 3;
            if (sounds_)
                sound = &sounds_->grenades[static_cast<std::size_t>(variant)];
        } else if (kind == Shell && sounds_) {
            sound = &sounds_->shellImpact;
        } else if (kind == SmokeGrenade && sounds_) {
            sound = &sounds_->grenades[3];
        }
        if (sound)
            sound->play(x, y, true);
    }
}

void Army::drawShrapnel(int camX, int camY) {
    for (auto it = shrapnel.begin(); it != shrapnel.end();) {
        Shrapnel& s = *it;
        if (shrapnelImage_ && inDrawView(s.x, s.y, camX, camY, viewWidth, viewHeight))
            shrapnelImage_->drawRotated(s.x - static_cast<float>(camX), s.y - static_cast<float>(camY),
                                        s.spin, 0xFFFFFFFFu);
        if (s.spent)
            it = shrapnel.erase(it);
        else
            ++it;
    }
}

}  // namespace battle
