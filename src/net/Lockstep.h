#pragma once
// The battle in lockstep. The host gathers each player's requests for every step and sends the
// step to everyone; every machine, the host's too, advances its battle only with the host's
// steps, so all of them fight the same battle. Peers send their requests a few steps ahead (the
// input delay, from the measured round trip) so they reach the host before their step is due;
// a request that comes late is used from the next step on, so a soldier never jumps. Every
// second each machine's digest of the battle goes to the host, which compares it with its own:
// the host's battle is the reference, and a machine that differs is the one out of sync.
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
// A player who sends no request for a step still to come for this long passes his soldier to
// the computer (requests for steps gone by are no sign of life).
inline constexpr std::uint32_t kStallMs = 5000;
// How far ahead of the host's next step a request may be; farther ones are dropped. This bounds
// the requests kept per seat to kMaxStepsAhead + 1.
inline constexpr std::uint32_t kMaxStepsAhead = 100;
inline constexpr std::uint32_t kMinInputDelay = 2;
inline constexpr std::uint32_t kMaxInputDelay = 25;
// A step due while a player's requests for it are missing waits for them this long at most, from
// the moment the host found them missing; then it goes with his last requests.
inline constexpr std::uint32_t kStepWaitMs = 100;
// A player the host has waited for more than kMostLateMs in all within the last kLateWindowMs
// passes his soldier to the computer: one player may hold the battle back only so much.
inline constexpr std::uint32_t kLateWindowMs = 10000;
inline constexpr std::uint32_t kMostLateMs = 2000;
// Digests of a seat kept waiting for the host's own, and the host's own kept (a minute's worth
// each, one a second); a seat's digests beyond the first are dropped.
inline constexpr std::size_t kMaxWaitingDigests = 60;
inline constexpr std::size_t kKeptOwnDigests = 60;

// "M:SS" for the battle time after `step`.
std::string battleClock(std::uint32_t step);

// `step` as it goes on the wire, after a step whose seats asked for `before`.
StepChanges changesOf(const Step& step, const std::vector<SeatInput>& before);

class HostLockstep {
  public:
    // `seats` players. With `hostSeat`, seat 0 is the host's own: it hears from nobody but the
    // host and never stalls.
    HostLockstep(int seats, std::uint32_t nowMs, bool hostSeat = true);

    // A seat's requests, from that seat's connection only. Only a request for a step still to
    // come counts as a sign of life.
    void receive(int seat, const InputFor& input, std::uint32_t nowMs);
    // The next step: each human seat's requests for it (or his last ones), the computer's seats
    // marked.
    Step nextStep(std::uint32_t ticks, std::vector<replay::GeneratorState> jumps);
    // The step nextStep gave last, as it goes on the wire.
    const StepChanges& lastChanges() const { return changes_; }
    std::uint32_t nextStepNumber() const { return next_; }
    // Every human seat but the host's has sent his requests for the next step.
    bool inputsReady() const;
    // Asked by a host whose next step is due by its clock: true when it may go now (every
    // request is in, or it has waited kStepWaitMs for the missing ones). The time since the last
    // ask for this step counts against each seat still missing; a seat over kMostLateMs within
    // kLateWindowMs passes to the computer (see tooLate()).
    bool mayStep(std::uint32_t nowMs);
    // Seats passed to the computer for keeping the battle waiting since the last call.
    std::vector<int> tooLate();

    // Seats whose player has sent no request for a step to come for kStallMs, passed to the
    // computer now.
    std::vector<int> stalled(std::uint32_t nowMs);
    // A seat whose player left; false when it already was the computer's.
    bool passToComputer(int seat);
    bool human(int seat) const;

    // The digests: the host's own after a step, and a seat's. The host's battle is the
    // reference: a seat whose digest differs is out of sync (see parted()).
    void ownDigest(const DigestAt& digest);
    void seatDigest(int seat, const DigestAt& digest);
    struct Parted {
        int seat;
        std::uint32_t step;
        bool operator==(const Parted&) const = default;
    };
    // Seats found out of sync since the last call, with the step of the digest that differed.
    // Each human seat is named once; passing him to the computer is the host's.
    std::vector<Parted> parted();
    // Digests compared and found equal, and found different, so far.
    std::uint32_t matches() const { return matches_; }
    std::uint32_t mismatches() const { return mismatches_; }

  private:
    struct Late {
        std::uint32_t step;
        std::uint32_t atMs;  // the last wait counted for it
        std::uint32_t ms;
    };
    struct Seat {
        std::map<std::uint32_t, SeatInput> pending;  // by step, within kMaxStepsAhead
        SeatInput current;
        std::uint32_t heardMs = 0;
        bool human = true;
        bool parted = false;           // named by parted() already
        std::deque<DigestAt> digests;  // ahead of the host's own, at most kMaxWaitingDigests
        std::deque<Late> late;         // waits within kLateWindowMs, summing to at most kMostLateMs
    };
    bool missing(const Seat& s) const;
    void countLate(std::size_t seat, std::uint32_t ms, std::uint32_t nowMs);
    void compare();
    std::vector<Seat> seats_;
    std::vector<SeatInput> sent_;  // the seats of the last step
    StepChanges changes_;
    std::size_t firstPeer_ = 1;
    std::uint32_t next_ = 0;
    std::optional<std::uint32_t> askedMs_;    // the last mayStep for the next step
    std::optional<std::uint32_t> waitingMs_;  // since when the next step waits for someone
    std::vector<int> tooLate_;
    std::vector<Parted> parted_;
    std::map<std::uint32_t, std::uint64_t> own_;  // the host's recent digests
    std::uint32_t matches_ = 0;
    std::uint32_t mismatches_ = 0;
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
