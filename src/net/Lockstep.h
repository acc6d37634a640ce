#pragma once
// The battle in lockstep. The host gathers each player's requests for every step and sends the
// step to everyone; every machine, the host's too, advances its battle only with the host's
// steps, so all of them fight the same battle. Peers send their requests a few steps ahead (the
// input delay, from the measured round trip) so they reach the host before their step is due;
// a request that comes late is used from the next step on, so a soldier never jumps. Every
// second each machine's digest of the battle goes to the host, which compares it with its own.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/Messages.h"

namespace net {

// The host's fixed step: 20 ms of battle, one time unit.
inline constexpr float kStepElapsed = 1.0f;
inline constexpr std::uint32_t kStepMs = 20;
inline constexpr std::uint32_t kStepsPerSecond = 50;
inline constexpr std::uint32_t kDigestEvery = kStepsPerSecond;
// A player silent this long passes his soldier to the computer.
inline constexpr std::uint32_t kStallMs = 5000;
// How far ahead of the host's next step a request may be; farther ones are dropped.
inline constexpr std::uint32_t kMaxStepsAhead = 100;
inline constexpr std::uint32_t kMinInputDelay = 2;
inline constexpr std::uint32_t kMaxInputDelay = 25;

// "M:SS" for the battle time after `step`.
std::string battleClock(std::uint32_t step);

// `step` as it goes on the wire, after a step whose seats asked for `before`.
StepChanges changesOf(const Step& step, const std::vector<SeatInput>& before);

class HostLockstep {
  public:
    // `seats` players. With `hostSeat`, seat 0 is the host's own: it hears from nobody but the
    // host and never stalls.
    HostLockstep(int seats, std::uint32_t nowMs, bool hostSeat = true);

    // A seat's requests, from that seat's connection only.
    void receive(int seat, const InputFor& input, std::uint32_t nowMs);
    // The next step: each human seat's requests for it (or his last ones), the computer's seats
    // marked.
    Step nextStep(std::uint32_t ticks, std::vector<replay::GeneratorState> jumps);
    // The step nextStep gave last, as it goes on the wire.
    const StepChanges& lastChanges() const { return changes_; }
    std::uint32_t nextStepNumber() const { return next_; }
    // Every human seat but the host's has sent his requests for the next step.
    bool inputsReady() const;

    // Seats whose player has been silent for kStallMs, passed to the computer now.
    std::vector<int> stalled(std::uint32_t nowMs);
    // A seat whose player left; false when it already was the computer's.
    bool passToComputer(int seat);
    bool human(int seat) const;

    // The digests: the host's own after a step, and a seat's. A mismatch gives the step at which
    // the battles parted; the first one found is kept.
    void ownDigest(const DigestAt& digest);
    void seatDigest(int seat, const DigestAt& digest);
    std::optional<std::uint32_t> outOfSync() const { return outOfSync_; }
    // Digests compared and found equal so far.
    std::uint32_t matches() const { return matches_; }

  private:
    struct Seat {
        std::map<std::uint32_t, SeatInput> pending;  // by step, within kMaxStepsAhead
        SeatInput current;
        std::uint32_t heardMs = 0;
        bool human = true;
    };
    void compare();
    std::vector<Seat> seats_;
    std::vector<SeatInput> sent_;  // the seats of the last step
    StepChanges changes_;
    std::size_t firstPeer_ = 1;
    std::uint32_t next_ = 0;
    std::map<std::uint32_t, std::uint64_t> own_;     // the host's recent digests
    std::vector<std::pair<int, DigestAt>> waiting_;  // seats' digests ahead of the host's
    std::optional<std::uint32_t> outOfSync_;
    std::uint32_t matches_ = 0;
};

class PeerLockstep {
  public:
    // Steps received and not yet taken by next(): a minute of battle. A legitimate host sends 50
    // a second and a game takes up to ten a frame, so only a game stalled for most of a minute
    // (which the host's link gives up on first) or a host sending faster than the battle runs
    // comes near it.
    static constexpr std::size_t kMaxQueued = 60 * kStepsPerSecond;

    // Why the host's next step cannot be taken, or "" when it can: before setSeats, not the next
    // one in order, naming seats the battle does not have, or the queue full. The line is one to
    // show the player.
    std::string refusal(const StepChanges& changes) const;
    // Takes the host's next step and fills in the seats it leaves out from the step before.
    // False (and nothing kept) when refusal() gives a reason.
    bool receive(const StepChanges& changes);
    // The next step to advance the battle with, in order.
    std::optional<Step> next();
    std::size_t queued() const { return queue_.size(); }

    // The round trip to the host in ms sets the input delay.
    void measured(std::uint32_t roundTripMs);
    std::uint32_t inputDelay() const { return delay_; }
    // Steps received so far.
    std::uint32_t received() const { return received_; }
    // The step this machine's requests of now are for.
    std::uint32_t inputStep() const { return received_ + delay_; }

    // The battle's seats, from Start; every seat asks for nothing before the first step.
    void setSeats(int seats);

  private:
    std::deque<Step> queue_;
    std::uint32_t received_ = 0;  // steps received so far
    std::uint32_t delay_ = kMinInputDelay;
    int seats_ = 0;
    std::vector<SeatInput> current_;  // the seats of the last step received
};

}  // namespace net
