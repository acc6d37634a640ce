#include "net/Lockstep.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace net {

std::string battleClock(std::uint32_t step) {
    const std::uint32_t seconds = (step + 1) / kStepsPerSecond;
    char text[24];
    std::snprintf(text, sizeof text, "%u:%02u", seconds / 60, seconds % 60);
    return text;
}

StepChanges changesOf(const Step& step, const std::vector<SeatInput>& before) {
    StepChanges out{step.step, step.elapsed, step.ticks, step.computerSeats, 0, {}, step.jumps};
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
    for (Seat& s : seats_)
        s.heardMs = nowMs;
}

bool HostLockstep::inputsReady() const {
    for (std::size_t i = firstPeer_; i < seats_.size(); ++i) {
        const Seat& s = seats_[i];
        if (s.human && (s.pending.empty() || s.pending.rbegin()->first < next_))
            return false;
    }
    return true;
}

void HostLockstep::receive(int seat, const InputFor& input, std::uint32_t nowMs) {
    if (seat < 0 || seat >= static_cast<int>(seats_.size()))
        return;
    Seat& s = seats_[static_cast<std::size_t>(seat)];
    if (!s.human)
        return;
    s.heardMs = nowMs;
    if (input.step < next_)
        s.current = input.input;  // late: from the next step on
    else if (input.step - next_ <= kMaxStepsAhead)
        s.pending[input.step] = input.input;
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
    return step;
}

std::vector<int> HostLockstep::stalled(std::uint32_t nowMs) {
    std::vector<int> out;
    for (std::size_t i = firstPeer_; i < seats_.size(); ++i) {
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
    return true;
}

bool HostLockstep::human(int seat) const {
    return seat >= 0 && seat < static_cast<int>(seats_.size()) &&
           seats_[static_cast<std::size_t>(seat)].human;
}

void HostLockstep::ownDigest(const DigestAt& digest) {
    own_[digest.step] = digest.digest;
    // A minute of digests is plenty for a peer that is behind.
    while (own_.size() > 60)
        own_.erase(own_.begin());
    compare();
}

void HostLockstep::seatDigest(int seat, const DigestAt& digest) {
    if (seat < static_cast<int>(firstPeer_) || seat >= static_cast<int>(seats_.size()) ||
        digest.step >= next_ || digest.step % kDigestEvery != kDigestEvery - 1)
        return;  // not a digest of a step the host has sent
    // One a second per seat is what a peer sends; any more than a minute's worth is dropped.
    if (waiting_.size() >= 60 * seats_.size())
        return;
    waiting_.push_back({seat, digest});
    compare();
}

void HostLockstep::compare() {
    auto it = waiting_.begin();
    while (it != waiting_.end()) {
        const auto own = own_.find(it->second.step);
        if (own == own_.end()) {
            // Older than the host keeps: nothing to compare with any more.
            if (!own_.empty() && it->second.step < own_.begin()->first)
                it = waiting_.erase(it);
            else
                ++it;
            continue;
        }
        if (own->second == it->second.digest)
            ++matches_;
        else if (!outOfSync_ || it->second.step < *outOfSync_)
            outOfSync_ = it->second.step;
        it = waiting_.erase(it);
    }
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
    const unsigned beyond = seats_ >= kMaxPlayers ? 0u : ~((1u << seats_) - 1u) & 0xFFu;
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
