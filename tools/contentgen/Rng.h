// Deterministic pseudo-random numbers: the generator must write the same bytes on every build.
#pragma once

#include <cstdint>

namespace contentgen {

class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        // SplitMix64.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    float uniform() { return float(next() >> 40) / float(1u << 24); }
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
    int below(int n) { return n <= 0 ? 0 : int(next() % std::uint64_t(n)); }

  private:
    std::uint64_t state_;
};

// Value noise that wraps with the given period, for seamless tiles.
class TileNoise {
  public:
    explicit TileNoise(std::uint64_t seed) : seed_(seed) {}
    // Smooth noise in [0, 1] at (x, y) measured in lattice cells; wraps every `period` cells.
    float at(float x, float y, int period) const;
    // Octave sum in [0, 1] at tile coordinates (u, v) in [0, 1); `cells` lattice cells span
    // one tile at the first octave, so the result tiles seamlessly.
    float fractal(float u, float v, int cells, int octaves) const;

  private:
    std::uint64_t seed_;
    float lattice(int x, int y, int period) const;
};

}  // namespace contentgen
