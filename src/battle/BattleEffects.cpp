#include "battle/BattleEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/SoldierImages.h"
#include "render/Sprite.h"

namespace battle {

namespace {

// The last frame each kind of animation shows: explosions 0..10 (so exp12 never appears), falls
// 0..8 (the nine fall images of a soldier set).
constexpr int kLastExplosionFrame = 10;
constexpr int kLastFallFrame = 8;

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// Life above this: thick enough to hide a soldier.
constexpr float kThickLife = 120.0f;

// Each channel keeps its low 8 bits, as colour packing always has.
std::uint32_t argb(int a, int r, int g, int b) {
    return (static_cast<std::uint32_t>(a & 0xFF) << 24) | (static_cast<std::uint32_t>(r & 0xFF) << 16) |
           (static_cast<std::uint32_t>(g & 0xFF) << 8) | static_cast<std::uint32_t>(b & 0xFF);
}

// Opacity from a remaining life: truncated, at most 255. A live record has life above 0 after
// its first update; one drawn before that with no life left is simply transparent.
int opacity(float life) {
    const float a = std::min(255.0f, life);
    return a > 0.0f ? static_cast<int>(a) : 0;
}

// Removes the records flagged dead, keeping the order of the rest. A few die each frame, mostly
// early ones, so nearly every survivor moves down: each run between the dead goes in one block
// copy, which one-by-one copying made slower than the old list's unlinking.
template <typename Record>
void sweepDead(std::vector<Record>& records) {
    auto dead = [](const Record& r) { return r.dead; };
    auto out = std::find_if(records.begin(), records.end(), dead);
    for (auto it = out; it != records.end();) {
        const auto run = std::find_if_not(it, records.end(), dead);
        it = std::find_if(run, records.end(), dead);
        out = std::copy(run, it, out);
    }
    records.erase(out, records.end());
}

}  // namespace

Particle& BattleEffects::addParticle(float x, float y, float vx, float vy, float gravity, float life,
                                     float fade, int image, int red, int green, int blue) {
    Particle& p = particles.emplace_back();
    p.life = life;
    p.x = x;
    p.y = y;
    p.vx = vx;
    p.vy = vy;
    p.gravity = gravity;
    p.fade = fade;
    p.image = image;
    p.red = red;
    p.green = green;
    p.blue = blue;
    return p;
}

Explosion& BattleEffects::addExplosion(float x, float y, render::Sprite* soldierImages, bool mirrored) {
    Explosion& e = explosions.emplace_back();
    e.x = x;
    e.y = y;
    e.images = soldierImages;
    e.mirrored = mirrored;
    return e;
}

SmokePuff& BattleEffects::addSmokePuff(float x, float y, float vx, float vy, float life, float fade,
                                       float growth, float size) {
    thick_.push_back(static_cast<std::uint32_t>(smoke_.size()));
    SmokePuff& s = smoke_.emplace_back();
    s.life = life;
    s.x = x;
    s.y = y;
    s.vx = vx;
    s.vy = vy;
    s.fade = fade;
    s.growth = growth;
    s.size = size;
    return s;
}

bool BattleEffects::isInSmoke(float x, float y) const {
    // Every puff left out of thick_ has life at most kThickLife, so it could not answer yes.
    for (const std::uint32_t i : thick_) {
        const SmokePuff& s = smoke_[i];
        const float reach = 16.0f * s.size;
        if (s.life > kThickLife && std::fabs(x - s.x) < reach && std::fabs(y - s.y) < reach)
            return true;
    }
    return false;
}

void BattleEffects::updateParticles(float dt) {
    for (Particle& p : particles) {
        p.life -= dt * p.fade;
        p.y += dt * p.vy;
        p.x += dt * p.vx;
        p.vy += dt * p.gravity;
        if (p.life <= 0.0f)
            p.dead = true;
    }
}

void BattleEffects::updateSmoke(float dt) {
    // Each position is written just past the thick ones noted so far and kept by moving past it:
    // thick and thin puffs come mixed, and a branch on which it is was often mispredicted.
    const std::size_t count = smoke_.size();
    thick_.resize(count);
    std::size_t thick = 0;
    for (std::size_t i = 0; i < count; ++i) {
        SmokePuff& s = smoke_[i];
        s.life -= dt * s.fade;
        s.y += dt * s.vy;
        s.x += dt * s.vx;
        s.size += dt * s.growth;
        if (s.life <= 0.0f)
            s.dead = true;
        thick_[thick] = static_cast<std::uint32_t>(i);
        thick += s.life > kThickLife ? 1 : 0;
    }
    thick_.resize(thick);
}

void BattleEffects::updateExplosions(float dt) {
    for (Explosion& e : explosions) {
        e.time += dt;
        while (e.time > 1.0f) {
            e.frame += 1;
            e.time -= 1.0f;
        }
        const int last = e.images == nullptr ? kLastExplosionFrame : kLastFallFrame;
        if (e.frame > last)
            e.dead = true;
    }
}

// Strictly inside the screen: a record exactly on an edge is not drawn.
bool BattleEffects::inView(float x, float y, int camX, int camY) const {
    return x > static_cast<float>(camX) && x < static_cast<float>(camX + viewWidth) &&
           y > static_cast<float>(camY) && y < static_cast<float>(camY + viewHeight);
}

void BattleEffects::drawParticles(platform::DrawDevice& device, int camX, int camY) {
    const auto configured = static_cast<platform::Filter>(textureFilter);
    device.setTexture(nullptr);
    device.setFilter(platform::Filter::Point, platform::Filter::Point);
    sweepDead(particles);
    for (const Particle& p : particles) {
        if (!inView(p.x, p.y, camX, camY) || effectImages_ == nullptr || p.image < 0 ||
            p.image >= kEffectImageCount)
            continue;
        // The canopy is a large picture that looks better smoothed; dirt and blood stay crisp.
        const bool smoothed = p.image == effect_image::kParachute;
        if (smoothed)
            device.setFilter(configured, configured);
        effectImages_[p.image].draw(p.x - static_cast<float>(camX), p.y - static_cast<float>(camY), true,
                                    argb(opacity(p.life), p.red, p.green, p.blue));
        if (smoothed)
            device.setFilter(platform::Filter::Point, platform::Filter::Point);
    }
    device.setFilter(configured, configured);
}

void BattleEffects::drawExplosions(platform::DrawDevice& device, int camX, int camY) {
    for (auto it = explosions.begin(); it != explosions.end();) {
        if (it->dead) {
            const bool fall = it->images != nullptr;
            const float x = it->x;
            const float y = it->y;
            it = explosions.erase(it);
            if (fall) {
                // The body hits the ground: a little blood splashes up where it lies.
                for (int i = 0; i < 4; ++i) {
                    const float px = x - 5.0f + static_cast<float>(std::rand() % 10);
                    const float vx = static_cast<float>(std::rand() % 3 - 1.5);
                    const float life = static_cast<float>(500 + std::rand() % 100);
                    addParticle(px, y - 2.0f, vx, -0.5f, 0.1f, life, 30.0f, effect_image::kBlood, 255, 255,
                                255);
                }
            }
            continue;
        }
        const Explosion& e = *it;
        ++it;
        if (!inView(e.x, e.y, camX, camY))
            continue;
        const float sx = e.x - static_cast<float>(camX);
        const float sy = e.y - static_cast<float>(camY);
        if (e.images == nullptr) {
            if (explosionImages_ == nullptr)
                continue;
            device.setBlend(platform::BlendFactor::One, platform::BlendFactor::One);
            explosionImages_[e.frame].draw(sx, sy, true, kWhite);
            device.setBlend(platform::BlendFactor::SrcAlpha, platform::BlendFactor::InvSrcAlpha);
        } else {
            render::Sprite& image = e.images[soldier_image::kFall0 + e.frame];
            if (e.mirrored)
                image.drawMirrored(sx - 16.0f - 5.0f, sy - 30.0f, false, kWhite);
            else
                image.draw(sx - 16.0f + 5.0f, sy - 30.0f, false, kWhite);
        }
    }
}

void BattleEffects::drawSmoke(platform::DrawDevice& device, int camX, int camY) {
    device.setTexture(effectImages_ == nullptr ? nullptr : effectImages_[effect_image::kSmoke].texture());
    const float left = static_cast<float>(camX);
    const float top = static_cast<float>(camY);
    const float right = static_cast<float>(camX + viewWidth);
    const float bottom = static_cast<float>(camY + viewHeight);
    platform::Vertex quad[4];
    quad[0].u = 0.0f, quad[0].v = 0.0f;
    quad[1].u = 1.0f, quad[1].v = 0.0f;
    quad[2].u = 1.0f, quad[2].v = 1.0f;
    quad[3].u = 0.0f, quad[3].v = 1.0f;
    sweepDead(smoke_);
    // The survivors have new places: note the thick ones anew, as the update does.
    const SmokePuff* const puffs = smoke_.data();
    const std::size_t count = smoke_.size();
    thick_.resize(count);
    std::size_t thick = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const SmokePuff& s = puffs[i];
        thick_[thick] = static_cast<std::uint32_t>(i);
        thick += s.life > kThickLife ? 1 : 0;
        const float half = 16.0f * s.size;
        if (!(s.x + half > left && s.x - half < right && s.y + half > top && s.y - half < bottom))
            continue;
        const float cx = s.x - left;
        const float cy = s.y - top;
        quad[0].x = cx - half, quad[0].y = cy - half;
        quad[1].x = cx + half, quad[1].y = cy - half;
        quad[2].x = cx + half, quad[2].y = cy + half;
        quad[3].x = cx - half, quad[3].y = cy + half;
        const std::uint32_t colour = argb(opacity(s.life), s.red, s.green, s.blue);
        for (platform::Vertex& v : quad) {
            v.z = 0.5f;
            v.rhw = 1.0f;
            v.colour = colour;
        }
        device.draw(platform::Primitive::TriangleFan, 2, quad);
    }
    thick_.resize(thick);
}

}  // namespace battle
