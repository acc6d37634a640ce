// Building blocks for synthesised sound: oscillators, noise, simple filters.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "Rng.h"

namespace contentgen {

constexpr int kRate = 44100;
constexpr float kTau = 6.2831853f;

inline float clampf(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// Exponential decay envelope with a linear attack, t in seconds.
inline float envelope(float t, float attack, float decay) {
    if (t < 0) {
        return 0;
    }
    if (t < attack) {
        return t / attack;
    }
    return std::exp(-(t - attack) / decay);
}

struct OnePoleLow {
    float a = 0, z = 0;
    void setCutoff(float hz) { a = 1.0f - std::exp(-kTau * hz / float(kRate)); }
    float operator()(float x) { return z += a * (x - z); }
};

// Chamberlin state-variable filter; bandpass and lowpass outputs.
struct StateVariable {
    float f = 0.1f, q = 1.0f, low = 0, band = 0;
    void set(float hz, float resonance) {
        f = 2.0f * std::sin(3.1415927f * clampf(hz, 20.0f, float(kRate) / 6.0f) / float(kRate));
        q = 1.0f / resonance;
    }
    float bandpass(float x) {
        low += f * band;
        const float high = x - low - q * band;
        band += f * high;
        return band;
    }
    float lowpass(float x) {
        bandpass(x);
        return low;
    }
};

class WhiteNoise {
  public:
    explicit WhiteNoise(std::uint64_t seed) : rng_(seed) {}
    float operator()() { return rng_.uniform() * 2.0f - 1.0f; }

  private:
    Rng rng_;
};

// Scales the samples so the loudest one reaches `peak`.
inline void normalise(std::vector<float>& s, float peak) {
    float m = 0;
    for (float v : s) {
        m = std::max(m, std::abs(v));
    }
    if (m > 0) {
        for (float& v : s) {
            v *= peak / m;
        }
    }
}

// 16-bit PCM mono WAV.
std::vector<unsigned char> wavFile(const std::vector<float>& samples);

}  // namespace contentgen
