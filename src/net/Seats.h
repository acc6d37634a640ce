#pragma once
// The people in a network battle, each with the soldier he steers. Every machine keeps the same
// seats from the same steps: a seat without a soldier takes his side's newest parachutist with
// the class he chose, his requests steer that soldier, and a seat passed to the computer leaves
// his soldier to it. No seat is anyone's own here: every machine runs the same code for all.
#include <array>
#include <span>
#include <vector>

#include "battle/BattleStep.h"
#include "battle/BattleUpdate.h"
#include "net/Messages.h"

namespace net {

// A seat's key bits read as the side's key codes, so every machine reads them the same way
// whatever keys its own player chose.
class SeatKeys : public platform::Keyboard {
  public:
    SeatKeys() = default;
    void set(std::uint8_t keys, const battle::Army& army) {
        keys_ = keys;
        army_ = &army;
    }
    std::int16_t keyState(int key) const override;

  private:
    std::uint8_t keys_ = 0;
    const battle::Army* army_ = nullptr;
};

class Seats {
  public:
    explicit Seats(const std::vector<LobbyPlayer>& players);
    Seats(const Seats&) = delete;
    Seats& operator=(const Seats&) = delete;

    int count() const { return static_cast<int>(seats_.size()); }
    Side side(int seat) const { return seats_[static_cast<std::size_t>(seat)].side; }
    // The soldier a seat steers now, or none (waiting for the next wave, or the computer's).
    battle::Soldier* soldier(int seat) const { return seats_[static_cast<std::size_t>(seat)].soldier; }
    bool human(int seat) const { return seats_[static_cast<std::size_t>(seat)].human; }

    // After the waves of `step`: the seats without a soldier take the newcomers, in seat order,
    // one a side; seats the step gives the computer let their soldiers go. The seats that took a
    // soldier are returned.
    std::vector<int> takeArrivals(const battle::Arrivals& arrivals, const Step& step);
    // The controls of `step` for the battle's update.
    std::span<const battle::SeatControl> controls(const Step& step, const battle::Army& allied,
                                                  const battle::Army& axis);
    // Before the sweep that removes the dead: seats whose soldier died let him go.
    void forgetDead(std::uint32_t step);
    // At the battle's start: each side may field at least its people and two more.
    void raiseCaps(battle::Army& allied, battle::Army& axis) const;

  private:
    struct Seat {
        Side side = Side::Allied;
        bool human = true;
        battle::Soldier* soldier = nullptr;  // not owned: a soldier of his side's army
        std::uint32_t waitingSince = 0;      // the step he lost his last soldier
    };
    std::vector<Seat> seats_;
    std::array<SeatKeys, kMaxPlayers> keys_;
    std::vector<battle::SeatControl> controls_;
};

}  // namespace net
