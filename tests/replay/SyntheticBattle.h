#pragma once
// A battle's input stream as the recorder would capture it from a player, for measuring replay
// files: a 60 Hz game on a millisecond clock (frames of 16 or 17 ms, a stall now and then), a
// cursor that wanders in bursts, the fire button and the movement keys held for runs of frames,
// a short pause, a new music track every few minutes and a checkpoint every five seconds. The
// battlefield is a text of the battlefield format's size and look. Deterministic for a seed.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "replay/Stream.h"

namespace replaytest {

class Dice {
  public:
    explicit Dice(std::uint32_t seed) : engine_(seed) {}
    // mt19937's output is fixed by the standard; the distributions are not, so none is used.
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(engine_() % n); }
    int between(int low, int high) {
        return low + static_cast<int>(below(static_cast<std::uint32_t>(high - low + 1)));
    }
    bool chance(std::uint32_t inThousand) { return below(1000) < inThousand; }
    float unit() { return static_cast<float>(engine_() >> 8) / 16777216.0f; }

  private:
    std::mt19937 engine_;
};

// Vertices, triangles and objects written as the battlefield format writes them: numbers
// separated by spaces, ground rising and falling along a few thousand pixels.
inline std::string syntheticBattlefield(Dice& dice, int vertices) {
    std::string s;
    // One statement per number: the dice are thrown in the same order by every compiler.
    auto put = [&s](long long v) {
        if (!s.empty())
            s += ' ';
        s += std::to_string(v);
    };
    put(vertices);
    put(vertices - 2);
    for (int v : {40, 12, 3, 3, 0, 0, -1})
        put(v);
    int y = -100;
    for (int i = 0; i < vertices; ++i) {
        y += dice.between(-12, 12);
        put(i / 2 * 16);
        put(i % 2 ? 0 : y);
        put(-1);
    }
    for (int i = 0; i + 2 < vertices; ++i) {
        put(i);
        put(i + 1);
        put(i + 2);
        put(dice.below(4));
        put(dice.below(2));
    }
    for (int i = 0; i < 52; ++i) {
        put(dice.between(0, 4000));
        put(dice.between(-400, 0));
        put(dice.below(16));
        put(4278190080ll);
    }
    return s + " 1 1 1Graphics/default";
}

// A generator state of random table words, its first word as the library writes it (its kind at
// some rear position).
inline replay::GeneratorState randomState(Dice& dice) {
    replay::GeneratorState state;
    for (std::uint8_t& b : state)
        b = static_cast<std::uint8_t>(dice.below(256));
    const std::uint32_t word = 5 * dice.below(31) + 3;
    for (std::size_t k = 0; k < 4; ++k)
        state[k] = static_cast<std::uint8_t>(word >> (8 * k));
    return state;
}

inline replay::Replay syntheticBattle(std::uint32_t frameCount = 36'000, std::uint32_t seed = 1) {
    using namespace replay;
    Dice dice(seed);
    Replay r;
    r.header.gameVersion = "2.1.0";
    r.header.battlefield = syntheticBattlefield(dice, 900);
    r.header.themeDirectory = "Graphics/default";
    r.header.generator = randomState(dice);
    r.header.screenWidth = 800;
    r.header.screenHeight = 600;
    r.header.selectedClass = 2;
    for (int i = 0; i < 300; ++i) {
        r.header.weather.push_back(dice.unit() * 800.0f);
        r.header.weather.push_back(dice.unit() * 600.0f);
        r.header.weather.push_back(static_cast<float>(dice.between(2, 4)));
        r.header.weather.push_back(dice.unit() * 60.0f);
        r.header.weather.push_back(static_cast<float>(dice.between(20, 29)));
    }

    std::uint32_t clock = 734'511;  // the timer's tick at the battle's start
    float x = 400.0f, y = 300.0f;   // the cursor on an 800 x 600 screen
    int vx = 0, vy = 0;             // the mouse's counts a frame
    int moving = 0, still = 0;      // frames left in the current burst of movement or rest
    int fireLeft = 0, fireGap = 90;
    std::uint8_t keys = 0;
    int keysLeft = 30;
    const std::uint32_t pauseAt = frameCount / 3, pauseFrames = 240;
    double battleTime = 0.0;
    for (std::uint32_t i = 0; i < frameCount; ++i) {
        FrameInput f;
        // vsync at 60 Hz read off a millisecond clock: 17, 17, 16 on average, in no fixed order.
        std::uint32_t step = dice.chance(667) ? 17 : 16;
        if (dice.chance(3))
            step += static_cast<std::uint32_t>(dice.between(10, 60));  // a stall
        const std::uint32_t lastTicks = clock;
        clock += step;
        f.elapsed = static_cast<float>(clock - lastTicks) / 20.0f;
        // The battle reads the clock again a little later in the frame.
        f.ticks = clock + (dice.chance(150) ? 1u : 0u);

        if (moving == 0 && still == 0) {
            if (dice.chance(600)) {
                moving = dice.between(5, 90);
                vx = dice.between(-9, 9);
                vy = dice.between(-6, 6);
            } else {
                still = dice.between(5, 120);
            }
        }
        int dx = 0, dy = 0;
        if (moving > 0) {
            --moving;
            if (dice.chance(200)) {
                vx += dice.between(-2, 2);
                vy += dice.between(-2, 2);
            }
            dx = vx + dice.between(-1, 1);
            dy = vy + dice.between(-1, 1);
        } else {
            --still;
        }
        // As the game moves its cursor: three quarters of the counts, kept on the screen.
        f.moveX = static_cast<float>(dx) * 0.75f;
        f.moveY = static_cast<float>(dy) * 0.75f;
        x = std::clamp(x + f.moveX, 0.0f, 800.0f);
        y = std::clamp(y + f.moveY, 0.0f, 600.0f);
        f.cursorX = x;
        f.cursorY = y;

        if (fireLeft > 0) {
            f.buttons = kLeftHeld;
            if (--fireLeft == 0)
                fireGap = dice.between(20, 400);
        } else if (--fireGap <= 0) {
            fireLeft = dice.between(3, 150);
            f.buttons = kLeftHeld | kLeftClicked;
        }
        if (dice.chance(2))
            f.buttons |= kRightHeld;

        if (--keysLeft <= 0) {
            const std::uint32_t pick = dice.below(10);
            keys = pick < 3 ? 0 : pick < 6 ? kKeyRight : pick < 8 ? kKeyLeft : pick < 9 ? kKeyDown : kKeyUp;
            keysLeft = dice.between(8, 240);
        }
        f.keys = keys;

        const bool paused = i >= pauseAt && i < pauseAt + pauseFrames;
        f.flags = paused ? kPaused : kAdvances;
        if (paused)
            f.buttons = f.keys = 0;
        else
            battleTime += f.elapsed;
        r.frames.push_back(f);

        if (i % 10'800 == 5'000) {  // a new music track about every three minutes
            GeneratorJump j;
            j.frame = i;
            j.state = randomState(dice);
            r.jumps.push_back(j);
        }
        if (i % 300 == 299) {
            const std::uint64_t high = dice.below(~0u);
            r.checkpoints.push_back({i, battleTime, (high << 32) | dice.below(~0u)});
        }
    }
    r.summary = {"Ashfields.bfd", 0, 1, true, Outcome::AlliedWon, 37, 52, battleTime, frameCount,
                 1'797'000'000};
    return r;
}

}  // namespace replaytest
