/*
 * Paces a lockstep battle. HostLockstep gathers each human seat's requests by step and lets a step
 * go once every peer's input is in or kStepWaitMs have passed. It builds the Step and its changes
 * against the last one sent, hands slow or silent seats to the computer, and compares peers'
 * digests with its own. PeerLockstep rebuilds full Steps from the host's changes, refuses any that
 * are out of order or name absent seats, and queues them for next(). It also sets its input delay
 * from a measured round trip.
 */
#include "net/Lockstep.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace net {

std::string battleClock(std::uint32_t step) {
    // Counts whole seconds of finished steps: the clock first reads 0:01 after step
    // kStepsPerSecond - 1. Minutes are not wrapped into hours, so 125 seconds reads "2:05".
    const std::uint32_t seconds = (step + 1) / kStepsPerSecond;
    char text[24];
    std::snprintf(text, sizeof text, "%u:%02u", seconds / 60, seconds % 60);
    return text;
}

StepChanges changesOf(const Step& step, const std::vector<SeatInput>& before) {
    StepChanges out{step.step, step.elapsed, step.ticks, step.computerSeats, 0, {}, step.jumps};
    // A seat past the end of `before` always counts as changed. For example, before {a, b, c} and
    // seats {a, x, c} give changedSeats 0b010 and changed {x}.
    for (std::size_t i = 0; i < step.seats.size(); ++i) {
        if (i < before.size() && step.seats[i] == before[i])
            continue;
        out.changedSeats = static_cast<std::uint8_t>(out.changedSeats | (1u << i));
        out.changed.push_back(step.seats[i]);
    }
    return out;
}

HostLockstep::HostLockstep(int seats, std::uint32_t nowMs, bool hostSeat)
    : seats_(static_cast<std::size_t>(seats)),
      sent_(static_cast<std::size_t>(seats)),
      firstPeer_(hostSeat ? 1 : 0) {
    // heardMs starts at creation, so a peer never heard from stalls kStallMs later.
    for (Seat& s : seats_)
        s.heardMs = nowMs;
}

bool HostLockstep::missing(const Seat& s) const {
    // pending is ordered by step, so its last key tells whether any request reaches the next step.
    return s.human && (s.pending.empty() || s.pending.rbegin()->first < next_);
}

bool HostLockstep::inputsReady() const {
    for (std::size_t i = firstPeer_; i < seats_.size(); ++i)
        if (missing(seats_[i]))
            return false;
    return true;
}

void HostLockstep::receive(int seat, const InputFor& input, std::uint32_t nowMs) {
    if (seat < 0 || seat >= static_cast<int>(seats_.size()))
        return;
    Seat& s = seats_[static_cast<std::size_t>(seat)];
    if (!s.human)
        return;
    // A late request becomes the seat's input at once but does not refresh heardMs. Requests more
    // than kMaxStepsAhead ahead are dropped, and a repeated step replaces the earlier request.
    if (input.step < next_) {
        s.current = input.input;  // late: from the next step on, and no sign of life
    } else if (input.step - next_ <= kMaxStepsAhead) {
        s.pending[input.step] = input.input;
        s.heardMs = nowMs;
    }
}

bool HostLockstep::mayStep(std::uint32_t nowMs) {
    // Clock readings are taken as they come (a wrapping clock, never behind the last one).
    const std::uint32_t since = askedMs_ ? nowMs - *askedMs_ : 0;
    askedMs_ = nowMs;
    if (since > 0 && since < 0x80000000u)
        for (std::size_t i = firstPeer_; i < seats_.size(); ++i)
            if (missing(seats_[i]))
                countLate(i, since, nowMs);
    if (inputsReady())
        return true;
    if (!waitingMs_)
        waitingMs_ = nowMs;
    // After kStepWaitMs of waiting the step goes anyway, and missing seats keep their current
    // input.
    return static_cast<std::uint32_t>(nowMs - *waitingMs_) >= kStepWaitMs;
}

void HostLockstep::countLate(std::size_t seat, std::uint32_t ms, std::uint32_t nowMs) {
    Seat& s = seats_[seat];
    // Time charged for the same step adds up in one entry; entries older than kLateWindowMs drop
    // out of the sum.
    if (!s.late.empty() && s.late.back().step == next_) {
        s.late.back().ms += ms;
        s.late.back().atMs = nowMs;
    } else {
        s.late.push_back({next_, nowMs, ms});
    }
    std::uint32_t sum = 0;
    for (auto it = s.late.begin(); it != s.late.end();) {
        if (static_cast<std::uint32_t>(nowMs - it->atMs) > kLateWindowMs) {
            it = s.late.erase(it);
        } else {
            sum += it->ms;
            ++it;
        }
    }
    // passToComputer() clears late and refuses a seat that is already the computer's, so each seat
    // is reported only once.
    if (sum > kMostLateMs && passToComputer(static_cast<int>(seat)))
        tooLate_.push_back(static_cast<int>(seat));
}

std::vector<int> HostLockstep::tooLate() {
    std::vector<int> out;
    out.swap(tooLate_);
    return out;
}

Step HostLockstep::nextStep(std::uint32_t ticks, std::vector<replay::GeneratorState> jumps) {
    Step step;
    step.step = next_;
    step.elapsed = kStepElapsed;
    step.ticks = ticks;
    step.jumps = std::move(jumps);
    for (std::size_t i = 0; i < seats_.size(); ++i) {
        Seat& s = seats_[i];
        // The newest requests due by this step.
        auto upTo = s.pending.upper_bound(next_);
        if (upTo != s.pending.begin()) {
            s.current = std::prev(upTo)->second;
            s.pending.erase(s.pending.begin(), upTo);
        }
        if (!s.human) {
            s.current = SeatInput{};
            step.computerSeats = static_cast<std::uint8_t>(step.computerSeats | (1u << i));
        }
        step.seats.push_back(s.current);
    }
    changes_ = changesOf(step, sent_);
    sent_ = step.seats;
    ++next_;
    // The pacing timers restart for the next step.
    askedMs_.reset();
    waitingMs_.reset();
    return step;
}

std::vector<int> HostLockstep::stalled(std::uint32_t nowMs) {
    std::vector<int> out;
    for (std::size_t i = firstPeer_; i < seats_.size(); ++i) {
        // The handed-over seat is no longer human, so later calls do not report it again.
        if (seats_[i].human && static_cast<std::uint32_t>(nowMs - seats_[i].heardMs) >= kStallMs) {
            passToComputer(static_cast<int>(i));
            out.push_back(static_cast<int>(i));
        }
    }
    return out;
}

bool HostLockstep::passToComputer(int seat) {
    if (seat < 0 || seat >= static_cast<int>(seats_.size()) || !seats_[static_cast<std::size_t>(seat)].human)
        return false;
    Seat& s = seats_[static_cast<std::size_t>(seat)];
    s.human = false;
    s.pending.clear();
    s.digests.clear();
    s.late.clear();
    return true;
}

bool HostLockstep::human(int seat) const {
    return seat >= 0 && seat < static_cast<int>(seats_.size()) &&
           seats_[static_cast<std::size_t>(seat)].human;
}

void HostLockstep::ownDigest(const DigestAt& digest) {
    // own_ is ordered by step, so the oldest digests go first.
    own_[digest.step] = digest.digest;
    while (own_.size() > kKeptOwnDigests)
        own_.erase(own_.begin());
    compare();
}

void HostLockstep::seatDigest(int seat, const DigestAt& digest) {
    // Accepts only steps already sent, and of those only the last step of each run of kDigestEvery
    // steps, counting from step 0.
    if (seat < static_cast<int>(firstPeer_) || seat >= static_cast<int>(seats_.size()) ||
        digest.step >= next_ || digest.step % kDigestEvery != kDigestEvery - 1)
        return;  // not a digest of a step the host has sent
    Seat& s = seats_[static_cast<std::size_t>(seat)];
    // One a second is what a player sends; the computer's seats have nothing to compare.
    if (!s.human || s.digests.size() >= kMaxWaitingDigests)
        return;
    s.digests.push_back(digest);
    compare();
}

void HostLockstep::compare() {
    for (std::size_t i = firstPeer_; i < seats_.size(); ++i) {
        Seat& s = seats_[i];
        for (auto it = s.digests.begin(); it != s.digests.end();) {
            const auto own = own_.find(it->step);
            // A digest for a step the host has no digest for yet waits for ownDigest().
            if (own == own_.end()) {
                // Older than the host keeps: nothing to compare with any more.
                if (!own_.empty() && it->step < own_.begin()->first)
                    it = s.digests.erase(it);
                else
                    ++it;
                continue;
            }
            if (own->second == it->digest) {
                ++matches_;
            } else {
                ++mismatches_;
                // A seat is reported once, at its first differing step; later mismatches are only
                // counted.
                if (!s.parted) {
                    s.parted = true;
                    parted_.push_back({static_cast<int>(i), it->step});
                }
            }
            it = s.digests.erase(it);
        }
    }
}

std::vector<HostLockstep::Parted> HostLockstep::parted() {
    std::vector<Parted> out;
    out.swap(parted_);
    return out;
}

void PeerLockstep::setSeats(int seats) {
    seats_ = seats;
    current_.assign(static_cast<std::size_t>(std::max(seats, 0)), SeatInput{});
}

std::string PeerLockstep::refusal(const StepChanges& changes) const {
    if (seats_ <= 0)
        return "The host sent a step before the battle began.";
    if (changes.step != received_)
        return "The host's steps came out of order (step " + std::to_string(changes.step) + " where " +
               std::to_string(received_) + " was due).";
    // Bits of seats this battle lacks: with 3 seats, below kMaxPlayers, beyond is 0xF8; with
    // kMaxPlayers or more seats no bit is beyond.
    const unsigned beyond = seats_ >= kMaxPlayers ? 0u : ~((1u << seats_) - 1u) & 0xFFu;
    // changed must hold one input per set bit, which receive() relies on when it reads them in
    // order.
    if ((changes.changedSeats & beyond) != 0 || (changes.computerSeats & beyond) != 0 ||
        changes.changed.size() != static_cast<std::size_t>(std::popcount(changes.changedSeats)))
        return "The host's step " + std::to_string(changes.step) + " names a seat this battle does not have.";
    if (queue_.size() >= kMaxQueued)
        return "The host sent steps faster than this game can play them.";
    return {};
}

bool PeerLockstep::receive(const StepChanges& changes) {
    if (!refusal(changes).empty())
        return false;
    std::size_t next = 0;
    // Seats without a bit keep their earlier input, so current_ holds every seat's full input.
    for (std::size_t i = 0; i < current_.size(); ++i)
        if (changes.changedSeats & (1u << i))
            current_[i] = changes.changed[next++];
    queue_.push_back(
        {changes.step, changes.elapsed, changes.ticks, current_, changes.computerSeats, changes.jumps});
    ++received_;
    return true;
}

std::optional<Step> PeerLockstep::next() {
    if (queue_.empty())
        return std::nullopt;
    Step s = std::move(queue_.front());
    queue_.pop_front();
    return s;
}

void PeerLockstep::measured(std::uint32_t roundTripMs) {
    // The requests need the round trip to reach the host before their step, plus a step of
    // slack for the host's own pacing.
    const std::uint32_t steps = (roundTripMs + kStepMs - 1) / kStepMs + 1;
    delay_ = std::clamp(steps, kMinInputDelay, kMaxInputDelay);
}

}  // namespace net
