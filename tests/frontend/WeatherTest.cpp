/*
 * Checks the falling weather particles as drawn over the screen. Weather::init scatters the fixed
 * array of particles, Weather::update moves each one by weather type, elapsed time units and
 * camera movement, and Weather::draw turns each into one primitive. Both init and update take
 * their random numbers from std::rand, so the tests seed it, call the code, then seed again and
 * repeat the same rand calls in the same order to predict the exact values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/testing/RecordingDevice.h"
#include "shell/Weather.h"

using shell::Weather;
using shell::WeatherParticle;

namespace {

// Fills every slot with the same particle at phase 0, so the tests can follow particles[0] alone.
Weather oneParticleAt(float x, float y, float fallSpeed = 3.0f, float period = 25.0f) {
    Weather w;
    w.particles.fill(WeatherParticle{x, y, fallSpeed, 0.0f, period});
    return w;
}

}  // namespace

TEST(Weather, InitScattersOverTheScreenWithSnowSpeedsAndPeriodsInRange) {
    // A fixed seed makes init repeatable; the reseed below replays its draws.
    std::srand(7);
    Weather w;
    w.init(640, 480);
    for (const WeatherParticle& p : w.particles) {
        EXPECT_GE(p.x, 0.0f);
        EXPECT_LT(p.x, 640.0f);
        EXPECT_GE(p.y, 0.0f);
        EXPECT_LT(p.y, 480.0f);
        EXPECT_GE(p.fallSpeed, 2.0f);
        EXPECT_LE(p.fallSpeed, 4.0f);
        EXPECT_GE(p.period, 20.0f);
        EXPECT_LE(p.period, 29.0f);
        EXPECT_EQ(p.phase, 0.0f);
    }
    // Five draws per particle, in the order x, y, fall speed, period.
    std::srand(7);
    // Integer division keeps the ranges checked above: rand()%100 of 99 gives 99/40+2 = 4 and
    // 99/10+20 = 29, while 0 gives 2 and 20.
    const int x = std::rand() % 640, y = std::rand() % 480, speed = std::rand() % 100 / 40 + 2,
              period = std::rand() % 100 / 10 + 20;
    EXPECT_EQ(w.particles[0].x, x);
    EXPECT_EQ(w.particles[0].y, y);
    EXPECT_EQ(w.particles[0].fallSpeed, speed);
    EXPECT_EQ(w.particles[0].period, period);
}

TEST(Weather, RainDriftsLeftOnePixelAndFallsSixPerTimeUnitAgainstTheCamera) {
    Weather w = oneParticleAt(300.0f, 100.0f);
    // Two time units with a still camera: x 300 - 2 = 298, y 100 + 6 * 2 = 112.
    w.update(shell::kWeatherRain, 0, 0, 2.0f, 640, 480);
    EXPECT_FLOAT_EQ(w.particles[0].x, 298.0f);
    EXPECT_FLOAT_EQ(w.particles[0].y, 112.0f);

    // The camera moved 10 right and 4 down: the streaks move the other way on screen.
    w.update(shell::kWeatherRain, 10, 4, 1.0f, 640, 480);
    // x 298 - 1 - 10 = 287, y 112 + 6 - 4 = 114.
    EXPECT_FLOAT_EQ(w.particles[0].x, 287.0f);
    EXPECT_FLOAT_EQ(w.particles[0].y, 114.0f);
}

TEST(Weather, SnowSwaysPerFrameNotPerTimeUnit) {
    Weather w = oneParticleAt(300.0f, 100.0f, 3.0f, 25.0f);
    w.update(shell::kWeatherSnow, 0, 0, 0.0f, 640, 480);
    w.update(shell::kWeatherSnow, 0, 0, 0.0f, 640, 480);
    // No time passed, yet the sway moved on by two frames.
    EXPECT_FLOAT_EQ(w.particles[0].phase, 4.0f);
    EXPECT_FLOAT_EQ(w.particles[0].y, 100.0f);
    // Three units at fall speed 3 take y from 100 to 109, and the phase reaches 6 after a third
    // frame.
    w.update(shell::kWeatherSnow, 0, 0, 3.0f, 640, 480);
    EXPECT_FLOAT_EQ(w.particles[0].x, 299.0f);
    EXPECT_FLOAT_EQ(w.particles[0].y, 109.0f);

    platform::testing::RecordingDevice device;
    w.draw(device, shell::kWeatherSnow);
    ASSERT_EQ(device.draws.size(), static_cast<std::size_t>(shell::kWeatherParticles));
    const auto& flake = device.draws[0];
    EXPECT_EQ(flake.type, platform::Primitive::PointList);
    EXPECT_EQ(flake.state.texture, nullptr);
    // Update stores no sway in x. Draw adds 7 * sin(phase / period), here 299 + 7 * sin(6 / 25).
    EXPECT_NEAR(flake.vertices[0].x, 299.0f + 7.0f * std::sin(6.0f / 25.0f), 1e-4f);
    EXPECT_EQ(flake.vertices[0].colour, 0xFF888888u);
}

TEST(Weather, FallingOutOfTheBottomComesBackAtTheTopInTheWideBand) {
    Weather w = oneParticleAt(300.0f, 478.0f);
    std::srand(3);
    // Rain at 478 + 6 = 484 passes 480 and comes back at 4. Its new x is drawn from -400 to 1039
    // and folded into the screen by one width, so a draw of 100 gives -300 + 640 = 340.
    w.update(shell::kWeatherRain, 0, 0, 1.0f, 640, 480);
    std::srand(3);
    float x = static_cast<float>(std::rand() % (640 + 800) - 400);
    // The wrap into the screen follows.
    if (x < 0)
        x += 640;
    if (x > 640)
        x -= 640;
    EXPECT_FLOAT_EQ(w.particles[0].y, 4.0f);
    EXPECT_FLOAT_EQ(w.particles[0].x, x);

    // Snow draws a new fall speed and period and restarts its sway.
    Weather s = oneParticleAt(300.0f, 479.0f, 4.0f, 29.0f);
    s.particles[0].phase = 40.0f;
    std::srand(5);
    // Snow at 479 + 4 = 483 comes back at 3. Its first rand call is x, then fall speed, then
    // period, which is why the replay skips one call.
    s.update(shell::kWeatherSnow, 0, 0, 1.0f, 640, 480);
    std::srand(5);
    std::rand();
    const int speed = std::rand() % 100 / 40 + 2;
    const int period = std::rand() % 100 / 10 + 20;
    EXPECT_FLOAT_EQ(s.particles[0].y, 3.0f);
    EXPECT_EQ(s.particles[0].fallSpeed, speed);
    EXPECT_EQ(s.particles[0].period, period);
    EXPECT_EQ(s.particles[0].phase, 0.0f);
}

TEST(Weather, WrapsAtTheEdgesAndLeavesOtherWeatherAlone) {
    Weather w = oneParticleAt(5.0f, 10.0f);
    // 10 + 6 - 30 = -14, wrapped by the screen height to 466.
    w.update(shell::kWeatherRain, 0, 30, 1.0f, 640, 480);  // camera 30 down: y 10 + 6 - 30 < 0
    EXPECT_FLOAT_EQ(w.particles[0].y, 466.0f);
    // After the first update x is 4, and with no time passing only the camera moves it: 4 - 10 =
    // -6, wrapped to 634.
    w.update(shell::kWeatherRain, 10, 0, 0.0f, 640, 480);  // x 4 - 10 < 0
    EXPECT_FLOAT_EQ(w.particles[0].x, 634.0f);
    // 634 + 20 = 654, wrapped back to 14.
    w.update(shell::kWeatherRain, -20, 0, 0.0f, 640, 480);  // x 654 > 640
    EXPECT_FLOAT_EQ(w.particles[0].x, 14.0f);

    Weather none = oneParticleAt(5.0f, 10.0f);
    // Weather type 0 neither moves its particles nor draws them.
    none.update(0, 100, 100, 10.0f, 640, 480);
    EXPECT_FLOAT_EQ(none.particles[0].x, 5.0f);
    platform::testing::RecordingDevice device;
    none.draw(device, 0);
    EXPECT_TRUE(device.draws.empty());

    Weather rain = oneParticleAt(50.0f, 60.0f);
    rain.draw(device, shell::kWeatherRain);
    // A rain particle is a two-point line: its first point sits 6 above it at y 54, and its second
    // sits one pixel left at x 49.
    const auto& streak = device.draws[0];
    EXPECT_EQ(streak.type, platform::Primitive::LineStrip);
    EXPECT_EQ(streak.vertices[0].colour, 0x000058B3u);
    EXPECT_EQ(streak.vertices[1].colour, 0xB00058B3u);
    EXPECT_FLOAT_EQ(streak.vertices[0].y, 54.0f);
    EXPECT_FLOAT_EQ(streak.vertices[1].x, 49.0f);
    EXPECT_FLOAT_EQ(streak.vertices[1].rhw, 0.1f);
}
