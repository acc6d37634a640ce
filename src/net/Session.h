#pragma once
// The two ends of a network battle over the transport: the host's session (the lobby, the seats,
// the steps it sends, the digests it compares) and a player's (his lobby view, the steps he
// receives, his requests and digests). Every message a peer sends goes through the one decoder
// and its budget; a peer can only ever speak for his own seat.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/BattlefieldTransfer.h"
#include "net/Lockstep.h"
#include "net/Messages.h"
#include "net/RateLimit.h"
#include "net/Transport.h"

namespace net {

struct HostSettings {
    std::string gameVersion;
    std::string battlefieldName;  // shown to the players
    std::string battlefield;      // the file's bytes
    std::string themeDirectory;
    std::uint8_t difficulty = 1;
    bool weather = false;
    std::string hostName = "Host";
    Side hostSide = Side::Allied;
    bool hostPlays = true;  // false for the headless host: seat 0 is then the computer's
    int maxPlayers = kMaxPlayers;
};

class HostSession {
  public:
    // Battle messages a player may send per step the host sends (his request and now and then a
    // digest), and how many he may have saved up.
    static constexpr double kBattlePerStep = 3.0;
    static constexpr double kBattleBurst = 400.0;
    // A connection that has not sent a Hello we accept within this time is let go. No more than
    // kMaxUngreeted may wait for theirs at once (a newcomer beyond gets "The host is busy"), and
    // no more than kMaxUngreetedPerAddress from one address: a newcomer from an address at its
    // limit takes the place of that address's oldest silent connection, which is let go.
    static constexpr std::uint32_t kHelloTimeoutMs = 5000;
    static constexpr int kMaxUngreeted = net::kMaxUngreeted;
    static constexpr int kMaxUngreetedPerAddress = 2;
    // Lobby updates go out at most this often: changes in between are sent together, so the
    // players' own changes never make the host send more than a player takes (kHostBudgets).
    static constexpr std::uint32_t kLobbyEveryMs = 250;
    // A peer whose messages went over its budget this many times is let go.
    static constexpr std::uint32_t kMaxOverruns = 2000;

    HostSession(std::unique_ptr<Transport> transport, HostSettings settings, std::uint32_t nowMs);

    // Handles what arrived, waiting at most `waitMs` for the first event, and sends what is due.
    void pump(std::uint32_t nowMs, std::uint32_t waitMs = 0);

    // The lobby. Seat 0 is the host's. Every name is unique (a second "Ann" is "Ann (2)").
    const std::vector<LobbyPlayer>& players() const { return players_; }
    int connectedPeers() const { return static_cast<int>(players_.size()) - 1; }
    bool peersReady() const;
    void setHostSide(Side side);

    // Starts the battle from this generator state: every player gets the seats and the state.
    Start start(const replay::GeneratorState& generator);
    bool started() const { return lockstep_.has_value(); }

    // The battle. True when every human seat's requests for the next step are in.
    bool inputsReady() const;
    // Asked when the next step is due by the host's clock: true when it may go now (see
    // HostLockstep::mayStep). A player who keeps the battle waiting too long passes to the
    // computer here, with a line to everyone.
    bool mayStep(std::uint32_t nowMs);
    // The next step with the host's own requests (seat 0), sent to everyone and returned for
    // the host's own battle.
    Step step(const SeatInput& own, std::uint32_t ticks, std::vector<replay::GeneratorState> jumps,
              std::uint32_t nowMs);
    // The host's own digest after a step. A player whose digest differs from the host's is out of
    // sync: he gets Farewell "Out of sync at M:SS" and his soldier passes to the computer; the
    // battle goes on for the others.
    void ownDigest(const DigestAt& digest);
    // Lines to show once (a player left, stalled, too late, out of sync), oldest first.
    std::vector<std::string> takeLines();
    // Seats passed to the computer so far, as the steps mark them.
    const HostLockstep* lockstep() const { return lockstep_ ? &*lockstep_ : nullptr; }

    // Ends the session for everyone with this reason.
    void close(const std::string& reason);
    Transport& transport() { return *transport_; }

  private:
    struct Member {
        PeerId peer = 0;
        std::string address;
        std::uint32_t connectedMs = 0;
        bool greeted = false;  // sent a Hello we accepted
        bool leaving = false;  // told to go: nothing more it sends counts
        std::uint32_t leavingMs = 0;
        int seat = -1;  // in the lobby's list, once greeted
        RateLimit budget;
        // The battle's channel is paced by the steps, not the clock: a host that runs faster
        // than real time takes requests as fast as it sends steps.
        double battleAllowance = kBattleBurst;
        std::uint32_t overruns = 0;
        bool sentBattlefield = false;
    };
    void connected(PeerId peer, std::uint32_t nowMs);
    void dropSilent(std::uint32_t nowMs);
    void received(Member& m, const Message& message, std::uint32_t nowMs);
    void joined(Member& m, const Hello& hello);
    void left(PeerId peer, const std::string& why);
    // Tells a member why and lets him go; he stays a member until his connection is gone.
    void sendOff(Member& m, const std::string& reason);
    void lobbyChanged() { lobbyChanged_ = true; }
    void sendLobby(std::uint32_t nowMs);
    void handleParted();
    // `wanted`, or it with " (2)", " (3)"... when another seat than `seat` has it already.
    std::string uniqueName(const std::string& wanted, int seat) const;
    void broadcast(const Message& message);
    void send(PeerId peer, const Message& message);
    Member* member(PeerId peer);
    Member* memberAt(int seat);
    // The seat's player's name and `why` make the line every machine shows.
    void passToComputer(int seat, const std::string& why);
    // The line for a seat the lockstep has already passed to the computer.
    void announceLost(int seat, const std::string& why);

    std::unique_ptr<Transport> transport_;
    HostSettings settings_;
    std::uint64_t hash_;
    std::vector<LobbyPlayer> players_;
    // Connected peers, in the order they came: at most the players, kMaxUngreeted silent ones and
    // those told to go (ENet's table, maxPeers + kGreetingSlots, bounds them all).
    std::vector<Member> members_;
    std::optional<HostLockstep> lockstep_;
    std::vector<std::string> lines_;  // at most a line per seat lost
    std::uint32_t lastPumpMs_ = 0;    // the clock at the last pump
    bool lobbyChanged_ = false;
    std::optional<std::uint32_t> lobbySentMs_;
};

// A player's end. The host is trusted with nothing but the protocol: a message that does not
// decode, arrives on the wrong channel, breaks the lobby's or the battle's order, or would fill
// one of the bounded lists below ends the session with a line saying so (ended()); nothing a
// host sends is dropped in silence, and nothing it sends grows without bound.
class PeerSession {
  public:
    // Battle messages held while the Start is on its way (each channel keeps its own order, so a
    // lost Start may come after the first steps): as many as the lockstep's queue takes.
    static constexpr std::size_t kMaxEarly = PeerLockstep::kMaxQueued;
    // Lines to show: one per seat passed to the computer, each seat once.
    static constexpr std::size_t kMaxLines = kMaxPlayers;

    // Connects and, once the host answers, introduces itself with `hello`.
    PeerSession(std::unique_ptr<Transport> transport, Hello hello);

    void pump(std::uint32_t nowMs, std::uint32_t waitMs = 0);
    bool connected() const { return host_ != 0; }

    // The lobby as the host last sent it.
    const std::optional<Lobby>& lobby() const { return lobby_; }
    void setName(const std::string& name);
    void setSide(Side side);
    // Readiness is sent only once the host answered, and never after cannotPlay().
    void setReady(bool ready);
    // Asks the host for the battlefield; its bytes arrive into receiver(). A receiver that fails
    // ends the session with its line.
    void wantBattlefield();
    const std::optional<BattlefieldReceiver>& receiver() const { return receiver_; }
    // This game cannot play the lobby's battlefield (its theme is missing, it does not read): it
    // stays unready, and a Start ends the session with `line`.
    void cannotPlay(const std::string& line);

    // The battle, once the host started it. A Start is taken only after a Lobby, with the same
    // players, this player's seat among them, and only once he has said he is ready.
    const std::optional<Start>& started() const { return start_; }
    PeerLockstep& lockstep() { return lockstep_; }
    // Sends this player's requests for the step they are due at (once per step received).
    void sendInput(const SeatInput& input);
    void sendDigest(const DigestAt& digest);
    std::vector<std::string> takeLines();
    // Battle messages held until the Start arrives.
    std::size_t early() const { return early_.size(); }
    // Why the session ended: the host's reason, the connection lost, or what the host did wrong.
    // Empty while it runs.
    const std::string& ended() const { return ended_; }
    // Ends the session with this line (the first line given stays) and lets the host go at once;
    // whatever else it sends is not read.
    void end(const std::string& line);
    Transport& transport() { return *transport_; }
    void leave();

  private:
    void arrived(const NetEvent& e, std::uint32_t nowMs);
    void received(const Message& message);
    void lobbyArrived(const Lobby& lobby);
    void startArrived(const Start& start);
    void seatLost(const SeatLost& lost);
    void send(const Message& message);
    std::unique_ptr<Transport> transport_;
    Hello hello_;
    PeerId host_ = 0;
    RateLimit budget_{kHostBudgets};
    std::optional<Lobby> lobby_;
    std::optional<BattlefieldReceiver> receiver_;
    std::optional<Start> start_;
    std::vector<Message> early_;  // battle messages before the Start, at most kMaxEarly
    PeerLockstep lockstep_;
    std::uint32_t nextInputStep_ = 0;
    std::uint32_t lastPingMs_ = 0;
    std::uint32_t pingNonce_ = 0;
    std::vector<std::string> lines_;  // at most kMaxLines
    std::uint8_t lostSeats_ = 0;      // bit per seat the host passed to the computer
    bool saidReady_ = false;          // this player has told the host he is ready
    std::string problem_;             // why this game cannot play the battle
    std::string ended_;
};

}  // namespace net
