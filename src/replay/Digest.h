#pragma once
// One number for the whole state of a battle: both armies with their soldiers, bullets, bombs
// and fragments, the effects, the flags and the camera. Two battles that went the same way
// give the same digest; the first difference anywhere changes it.
#include <cstdint>
#include <cstring>

namespace battle {
class Army;
class BattleEffects;
}  // namespace battle
namespace world {
class MapObjects;
}

namespace replay {

// 64-bit FNV-1a over the bytes of each value: floats by their bits, so -0 and 0 differ as the
// battle's later arithmetic may.
class Hasher {
  public:
    template <typename T>
    void add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes) {
            h_ ^= b;
            h_ *= 1099511628211ull;
        }
    }
    template <typename... T>
    void addAll(const T&... values) {
        (add(values), ...);
    }
    std::uint64_t value() const { return h_; }

  private:
    std::uint64_t h_ = 14695981039346656037ull;
};

struct BattleView {
    const battle::Army& allied;
    const battle::Army& axis;
    const battle::BattleEffects& effects;
    const world::MapObjects& objects;
    float cameraX = 0.0f;
    float cameraY = 0.0f;
};

std::uint64_t battleDigest(const BattleView& battle);

}  // namespace replay
