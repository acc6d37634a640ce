/*
 * Tracks which soldier each seat steers, driven only by step data so every machine reaches the
 * same seats. For each step, takeArrivals releases seats passed to the computer and hands waiting
 * seats the new parachutists. controls then turns the step's inputs into battle controls through
 * each seat's SeatKeys, and forgetDead frees seats whose soldier died, recording the step for the
 * waiting order.
 */
#include "net/Seats.h"

#include <algorithm>

namespace net {

std::int16_t SeatKeys::keyState(int key) const {
    if (!army_)
        return 0;
    const bool down = ((keys_ & replay::kKeyLeft) && key == army_->keyLeft) ||
                      ((keys_ & replay::kKeyRight) && key == army_->keyRight) ||
                      ((keys_ & replay::kKeyDown) && key == army_->keyCrouch) ||
                      ((keys_ & replay::kKeyUp) && key == army_->keyProne);
    // Only the high bit marks a held key; a key matching none of the four, or no army yet, reads
    // as up.
    return down ? static_cast<std::int16_t>(0x8000) : 0;
}

Seats::Seats(const std::vector<LobbyPlayer>& players) {
    for (const LobbyPlayer& p : players)
        seats_.push_back({p.side, true, nullptr});
    // Seats past keys_'s size are cut, since each seat indexes keys_.
    if (seats_.size() > keys_.size())
        seats_.resize(keys_.size());
}

std::vector<int> Seats::takeArrivals(const battle::Arrivals& arrivals, const Step& step) {
    std::vector<int> took;
    battle::Soldier* allied = arrivals.allied;
    battle::Soldier* axis = arrivals.axis;
    for (std::size_t i = 0; i < seats_.size(); ++i) {
        Seat& seat = seats_[i];
        // Bit i of computerSeats passes seat i to the computer; human is never set back to true,
        // so that seat takes no newcomer again.
        if (seat.human && (step.computerSeats & (1u << i))) {
            seat.human = false;
            seat.soldier = nullptr;  // the computer steers him from now on
        }
    }
    // Each newcomer goes to the seat of his side that has waited longest (the first seat on ties).
    for (Side side : {Side::Allied, Side::Axis}) {
        battle::Soldier* newcomer = side == Side::Allied ? allied : axis;
        if (!newcomer)
            continue;
        Seat* chosen = nullptr;
        // The strict less-than keeps the earlier seat on ties: seats 1 and 3 both waiting since
        // step 0 give seat 1.
        for (Seat& seat : seats_)
            if (seat.human && !seat.soldier && seat.side == side &&
                (!chosen || seat.waitingSince < chosen->waitingSince))
                chosen = &seat;
        if (!chosen)
            continue;
        const auto i = static_cast<std::size_t>(chosen - seats_.data());
        chosen->soldier = newcomer;
        // A seat with no input in this step gets class 0.
        battle::applyClass(*newcomer, i < step.seats.size() ? step.seats[i].selectedClass : 0);
        took.push_back(static_cast<int>(i));
    }
    // Allied is served before Axis, so sorting restores seat order.
    std::sort(took.begin(), took.end());
    return took;
}

std::span<const battle::SeatControl> Seats::controls(const Step& step, const battle::Army& allied,
                                                     const battle::Army& axis) {
    controls_.clear();
    // The returned span points into controls_ and is valid only until the next call.
    for (std::size_t i = 0; i < seats_.size() && i < step.seats.size(); ++i) {
        const Seat& seat = seats_[i];
        if (!seat.human || !seat.soldier)
            continue;
        const SeatInput& in = step.seats[i];
        keys_[i].set(in.keys, seat.side == Side::Allied ? allied : axis);
        battle::SeatControl c;
        c.soldier = seat.soldier;
        c.keyboard = &keys_[i];
        c.mouse.leftHeld = (in.buttons & replay::kLeftHeld) != 0;
        c.mouse.leftPressed = (in.buttons & replay::kLeftClicked) != 0;
        c.mouse.rightHeld = (in.buttons & replay::kRightHeld) != 0;
        c.aimX = in.aimX;
        c.aimY = in.aimY;
        controls_.push_back(c);
    }
    return controls_;
}

void Seats::forgetDead(std::uint32_t step) {
    for (Seat& seat : seats_)
        if (seat.soldier && seat.soldier->dead) {
            seat.soldier = nullptr;
            seat.waitingSince = step;
        }
}

void Seats::raiseCaps(battle::Army& allied, battle::Army& axis) const {
    // Computer seats count too: two Allied and one Axis seat raise the caps to at least 4 and 3.
    int people[2] = {0, 0};
    for (const Seat& seat : seats_)
        ++people[seat.side == Side::Allied ? 0 : 1];
    allied.maxSoldiers = std::max(allied.maxSoldiers, people[0] + 2);
    axis.maxSoldiers = std::max(axis.maxSoldiers, people[1] + 2);
}

}  // namespace net
