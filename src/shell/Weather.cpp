/*
 * Moves and draws a fixed array of particles as rain streaks or swaying snowflakes in screen
 * space. init scatters them and gives each its snow parameters. update shifts them each frame by
 * their fall, their drift and the camera's movement, then wraps them around the screen. draw reads
 * the same array and sends one primitive per particle.
 */
#include "shell/Weather.h"

#include <cmath>
#include <cstdlib>

namespace shell {

namespace {

constexpr std::uint32_t kRainTop = 0x000058B3u;
constexpr std::uint32_t kRainBottom = 0xB00058B3u;
constexpr std::uint32_t kSnow = 0xFF888888u;

// A particle that fell out of the bottom comes in again somewhere across a band wider than
// the screen, so a moving camera still finds rain at its edges.
float respawnX(int width) {
    // For an 800-pixel-wide screen this gives -400..1199.
    return static_cast<float>(std::rand() % (width + 800) - 400);
}

}  // namespace

void Weather::redrawSnowFlake(WeatherParticle& p) {
    // rand() % 100 / 40 is 0, 1 or 2, so the speed is 2, 3 or 4; the period below is likewise
    // 20..29.
    p.fallSpeed = static_cast<float>(std::rand() % 100 / 40 + 2);
    p.phase = 0.0f;
    p.period = static_cast<float>(std::rand() % 100 / 10 + 20);
}

void Weather::init(int width, int height) {
    for (WeatherParticle& p : particles) {
        p.x = static_cast<float>(std::rand() % width);
        p.y = static_cast<float>(std::rand() % height);
        redrawSnowFlake(p);
    }
}

void Weather::update(int weatherType, int dx, int dy, float elapsed, int width, int height) {
    if (weatherType != kWeatherRain && weatherType != kWeatherSnow)
        return;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    for (WeatherParticle& p : particles) {
        if (weatherType == kWeatherRain) {
            // Rain drifts left by elapsed and falls 6 pixels per time unit; subtracting the
            // camera's move shifts drops against the camera.
            p.x -= static_cast<float>(dx) + elapsed;
            p.y += 6.0f * elapsed - static_cast<float>(dy);
            if (p.y > h) {
                p.y -= h;
                p.x = respawnX(width);
            }
        } else {
            p.x -= elapsed / 3.0f + static_cast<float>(dx);
            p.y += elapsed * p.fallSpeed - static_cast<float>(dy);
            // Per frame, not per time unit: the sway speeds up with the frame rate.
            p.phase += 2.0f;
            if (p.y > h) {
                p.y -= h;
                p.x = respawnX(width);
                redrawSnowFlake(p);
            }
        }
        // One wrap per axis: a respawned x from the wide band is folded back by at most one screen
        // width.
        if (p.y < 0.0f)
            p.y += h;
        if (p.x < 0.0f)
            p.x += w;
        if (p.x > w)
            p.x -= w;
    }
}

void Weather::draw(platform::DrawDevice& device, int weatherType) const {
    if (weatherType != kWeatherRain && weatherType != kWeatherSnow)
        return;
    device.setTexture(nullptr);
    for (const WeatherParticle& p : particles) {
        if (weatherType == kWeatherRain) {
            const platform::Vertex streak[2] = {platform::screenVertex(p.x, p.y - 6.0f, kRainTop),
                                                platform::screenVertex(p.x - 1.0f, p.y, kRainBottom)};
            device.draw(platform::Primitive::LineStrip, 1, streak);
        } else {
            // The flake sways up to 7 pixels each side; with phase rising 2 per frame, one full
            // swing takes pi * period frames, about 63 to 91.
            const platform::Vertex flake = platform::screenVertex(
                p.x + 7.0f * static_cast<float>(std::sin(p.phase / p.period)), p.y, kSnow);
            device.draw(platform::Primitive::PointList, 1, &flake);
        }
    }
}

}  // namespace shell
