#pragma once
// Rain and snow drawn over the battle in screen pixels. The particles are made once and run
// with whatever weather the current battlefield has.
#include <array>

#include "platform/DrawDevice.h"

namespace shell {

constexpr int kWeatherRain = 1;
constexpr int kWeatherSnow = 2;
constexpr int kWeatherParticles = 300;

struct WeatherParticle {
    float x = 0.0f;
    float y = 0.0f;
    float fallSpeed = 0.0f;  // snow: 2..4 px per time unit
    float phase = 0.0f;      // snow sway counter, +2 per frame
    float period = 0.0f;     // snow sway divisor, 20..29
};

class Weather {
  public:
    // Scatters the particles over the screen; five rand() draws per particle.
    void init(int width, int height);
    // One frame: the camera moved (dx, dy) whole pixels; other weather types move nothing.
    void update(int weatherType, int dx, int dy, float elapsed, int width, int height);
    // One untextured draw per particle.
    void draw(platform::DrawDevice& device, int weatherType) const;

    std::array<WeatherParticle, kWeatherParticles> particles;

  private:
    static void redrawSnowFlake(WeatherParticle& p);
};

}  // namespace shell
