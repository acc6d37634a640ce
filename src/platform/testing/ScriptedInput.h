#pragma once
// Keyboard, mouse and clock stand-ins whose state the test sets directly.
#include <cstdint>
#include <deque>
#include <memory>
#include <set>

#include "platform/Clock.h"
#include "platform/Keyboard.h"
#include "platform/Mouse.h"

namespace platform::testing {

class ScriptedKeyboard : public Keyboard {
  public:
    std::set<int> down;
    void press(int vk) { down.insert(vk); }
    void release(int vk) { down.erase(vk); }
    void releaseAll() { down.clear(); }
    std::int16_t keyState(int vk) const override {
        return down.count(vk) ? static_cast<std::int16_t>(0x8000) : 0;
    }
};

class SettableClock : public Clock {
  public:
    std::uint32_t now = 0;
    std::uint32_t ticks() const override { return now; }
};

// The next reads come from `queue`; with an empty queue a read reports no movement and the
// buttons in `held`. `failReads` makes reads fail as a lost acquisition does.
class ScriptedMouse : public Mouse {
  public:
    struct Shared {
        std::deque<MouseState> queue;
        MouseState held;
        bool failReads = false;
        int acquires = 0;
        int unacquires = 0;
        int lostAcquiresLeft = 0;  // acquire() reports InputLost this many times first
    };
    explicit ScriptedMouse(std::shared_ptr<Shared> s) : s(std::move(s)) {}
    MouseResult acquire() override {
        ++s->acquires;
        if (s->lostAcquiresLeft > 0) {
            --s->lostAcquiresLeft;
            return MouseResult::InputLost;
        }
        return s->failReads ? MouseResult::NotAcquired : MouseResult::Ok;
    }
    void unacquire() override { ++s->unacquires; }
    MouseResult readState(MouseState& state) override {
        if (s->failReads)
            return MouseResult::InputLost;
        if (!s->queue.empty()) {
            state = s->queue.front();
            s->queue.pop_front();
            s->held = state;
            s->held.dx = s->held.dy = s->held.wheel = 0;
        } else {
            state = s->held;
        }
        return MouseResult::Ok;
    }
    std::shared_ptr<Shared> s;
};

class ScriptedMouseSystem : public MouseSystem {
  public:
    std::shared_ptr<ScriptedMouse::Shared> shared = std::make_shared<ScriptedMouse::Shared>();
    MouseResult createResult = MouseResult::Ok;
    int created = 0;
    MouseResult createMouse(Window&, std::unique_ptr<Mouse>& out) override {
        if (createResult != MouseResult::Ok)
            return createResult;
        ++created;
        out = std::make_unique<ScriptedMouse>(shared);
        return MouseResult::Ok;
    }
    // Queues one read with movement and buttons (0x80 held).
    void queue(int dx, int dy, bool left = false, bool right = false) {
        MouseState m;
        m.dx = dx;
        m.dy = dy;
        m.buttons[0] = left ? 0x80 : 0;
        m.buttons[1] = right ? 0x80 : 0;
        shared->queue.push_back(m);
    }
};

}  // namespace platform::testing
