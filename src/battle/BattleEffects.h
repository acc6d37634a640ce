#pragma once
// Short-lived visual effects of a battle: sprite particles (dirt, blood, a falling canopy),
// frame animations (explosions and the fall of a dying soldier) and smoke puffs. Effects never
// touch the game except through isInSmoke: thick smoke hides a soldier from aiming.
#include <cstdint>
#include <list>
#include <span>
#include <vector>

#include "platform/DrawDevice.h"

namespace render {
class Sprite;
}

namespace battle {

inline constexpr int kEffectImageCount = 4;
inline constexpr int kExplosionImageCount = 12;

// Indices into the effect images.
namespace effect_image {
inline constexpr int kDirt = 0;
inline constexpr int kBlood = 1;
inline constexpr int kParachute = 2;
inline constexpr int kSmoke = 3;
}  // namespace effect_image

struct Particle {
    float life = 0.0f;  // counts down; also the opacity, capped at 255
    float x = 0.0f;
    float y = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
    float gravity = 0.0f;  // added to vy per time unit
    float fade = 0.0f;     // taken from life per time unit
    int image = 0;         // effect_image::kDirt, kBlood or kParachute
    int red = 255;
    int green = 255;
    int blue = 255;
    bool dead = false;
};

struct Explosion {
    float x = 0.0f;
    float y = 0.0f;
    float time = 0.0f;  // fraction of the current frame
    int frame = 0;
    // None: an explosion. Otherwise the soldier image set whose fall images are played.
    render::Sprite* images = nullptr;
    bool mirrored = false;
    bool dead = false;
};

struct SmokePuff {
    float life = 0.0f;  // counts down; also the opacity, capped at 255
    float x = 0.0f;
    float y = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
    float fade = 0.0f;
    float size = 0.0f;  // half-width of the quad in units of 16 px
    float growth = 0.0f;
    bool dead = false;
    int red = 255;
    int green = 255;
    int blue = 255;
};

class BattleEffects {
  public:
    // Records in creation order. Updates only flag records dead; the draw of the same kind
    // sweeps them. Particles and puffs lie in one block each, walked every frame: a reference
    // returned by their add lasts only until the next add of that kind or that draw, so it is
    // for finishing the record at once (an explosion's lasts until its draw).
    std::vector<Particle> particles;
    std::list<Explosion> explosions;

    int viewWidth = 0;
    int viewHeight = 0;
    int textureFilter = static_cast<int>(platform::Filter::Linear);  // 1 point, 2 linear

    BattleEffects() = default;
    BattleEffects(const BattleEffects&) = delete;
    BattleEffects& operator=(const BattleEffects&) = delete;

    // Dirt, blood, parachute, smoke; owned by the program's assets.
    void setEffectImages(std::span<render::Sprite, kEffectImageCount> images) {
        effectImages_ = images.data();
    }
    // Twelve explosion frames; the last is never shown (an explosion dies after frame 10).
    void setExplosionImages(std::span<render::Sprite, kExplosionImageCount> images) {
        explosionImages_ = images.data();
    }

    Particle& addParticle(float x, float y, float vx, float vy, float gravity, float life, float fade,
                          int image, int red, int green, int blue);
    // `soldierImages`: none for an explosion, else a side's 36 soldier images (fall animation).
    Explosion& addExplosion(float x, float y, render::Sprite* soldierImages, bool mirrored);
    // White; the caller may tint it afterwards.
    SmokePuff& addSmokePuff(float x, float y, float vx, float vy, float life, float fade, float growth,
                            float size);

    // Whether a puff still thick (life above 120) covers the point.
    bool isInSmoke(float x, float y) const;

    // Read-only: the smoke test relies on knowing which puffs can be thick.
    const std::vector<SmokePuff>& smoke() const { return smoke_; }

    // Called in this order at the end of a frame's simulation.
    void updateParticles(float dt);
    void updateSmoke(float dt);
    void updateExplosions(float dt);

    // Every frame, also while the battle is paused: they sweep the records flagged dead.
    void drawParticles(platform::DrawDevice& device, int camX, int camY);
    void drawExplosions(platform::DrawDevice& device, int camX, int camY);
    void drawSmoke(platform::DrawDevice& device, int camX, int camY);

    void clearParticles() { particles.clear(); }
    void clearExplosions() { explosions.clear(); }
    void clearSmoke() {
        smoke_.clear();
        thick_.clear();
    }

  private:
    bool inView(float x, float y, int camX, int camY) const;
    render::Sprite* effectImages_ = nullptr;
    render::Sprite* explosionImages_ = nullptr;
    std::vector<SmokePuff> smoke_;
    // Positions in smoke_ of every puff that may be thick: the smoke test, asked a few times a
    // frame, looks at these only. Renewed by the update and the sweep; an add joins it whatever its
    // life, since its caller may still change the puff.
    std::vector<std::uint32_t> thick_;
};

}  // namespace battle
