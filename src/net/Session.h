#pragma once
// The two ends of a network battle over the transport: the host's session (the lobby, the seats,
// the steps it sends, the digests it compares) and a player's (his lobby view, the steps he
// receives, his requests and digests). Every message a peer sends goes through the one decoder
// and its budget; a peer can only ever speak for his own seat.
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

    HostSession(std::unique_ptr<Transport> transport, HostSettings settings, std::uint32_t nowMs);

    // Handles what arrived, waiting at most `waitMs` for the first event.
    void pump(std::uint32_t nowMs, std::uint32_t waitMs = 0);

    // The lobby. Seat 0 is the host's.
    const std::vector<LobbyPlayer>& players() const { return players_; }
    int connectedPeers() const { return static_cast<int>(players_.size()) - 1; }
    bool peersReady() const;
    void setHostSide(Side side);

    // Starts the battle from this generator state: every player gets the seats and the state.
    Start start(const replay::GeneratorState& generator);
    bool started() const { return lockstep_.has_value(); }

    // The battle. True when every human seat's requests for the next step are in.
    bool inputsReady() const;
    // The next step with the host's own requests (seat 0), sent to everyone and returned for
    // the host's own battle.
    Step step(const SeatInput& own, std::uint32_t ticks, std::vector<replay::GeneratorState> jumps,
              std::uint32_t nowMs);
    // The host's own digest after a step.
    void ownDigest(const DigestAt& digest);
    // "Out of sync at M:SS" once any digest differed; the battle is over for all then.
    std::optional<std::string> outOfSync() const;
    // Lines to show once (a player left, a player stalled), oldest first.
    std::vector<std::string> takeLines();
    // Seats passed to the computer so far, as the steps mark them.
    const HostLockstep* lockstep() const { return lockstep_ ? &*lockstep_ : nullptr; }

    // Ends the session for everyone with this reason.
    void close(const std::string& reason);
    Transport& transport() { return *transport_; }

  private:
    struct Member {
        PeerId peer = 0;
        bool greeted = false;  // sent a Hello we accepted
        int seat = -1;         // in the lobby's list, once greeted
        RateLimit budget;
        // The battle's channel is paced by the steps, not the clock: a host that runs faster
        // than real time takes requests as fast as it sends steps.
        double battleAllowance = kBattleBurst;
        std::uint32_t overruns = 0;
        bool sentBattlefield = false;
    };
    void received(Member& m, const Message& message, std::uint32_t nowMs);
    void joined(Member& m, const Hello& hello);
    void left(PeerId peer, std::uint32_t nowMs);
    void sendLobby();
    void broadcast(const Message& message);
    void send(PeerId peer, const Message& message);
    Member* member(PeerId peer);
    void passToComputer(int seat, const std::string& line);

    std::unique_ptr<Transport> transport_;
    HostSettings settings_;
    std::uint64_t hash_;
    std::vector<LobbyPlayer> players_;
    std::vector<Member> members_;    // connected peers, in the order they came
    std::vector<PeerId> seatPeers_;  // the peer on each seat in battle (0: host or none)
    std::optional<HostLockstep> lockstep_;
    std::vector<std::string> lines_;
    // The clock at the last pump: the battle's players are heard from as of its start.
    std::uint32_t nowMs_ = 0;
};

class PeerSession {
  public:
    // Connects and, once the host answers, introduces itself with `hello`.
    PeerSession(std::unique_ptr<Transport> transport, Hello hello);

    void pump(std::uint32_t nowMs, std::uint32_t waitMs = 0);
    bool connected() const { return host_ != 0; }

    // The lobby as the host last sent it.
    const std::optional<Lobby>& lobby() const { return lobby_; }
    void setName(const std::string& name);
    void setSide(Side side);
    void setReady(bool ready);
    // Asks the host for the battlefield; its bytes arrive into receiver().
    void wantBattlefield();
    const std::optional<BattlefieldReceiver>& receiver() const { return receiver_; }

    // The battle, once the host started it.
    const std::optional<Start>& started() const { return start_; }
    PeerLockstep& lockstep() { return lockstep_; }
    // Sends this player's requests for the step they are due at (once per step received).
    void sendInput(const SeatInput& input);
    void sendDigest(const DigestAt& digest);
    std::vector<std::string> takeLines();
    // Why the session ended: the host's reason, or the connection lost. Empty while it runs.
    const std::string& ended() const { return ended_; }
    Transport& transport() { return *transport_; }
    void leave();

  private:
    void received(const Message& message);
    void send(const Message& message);
    std::unique_ptr<Transport> transport_;
    Hello hello_;
    PeerId host_ = 0;
    RateLimit budget_{kHostBudgets};
    std::optional<Lobby> lobby_;
    std::optional<BattlefieldReceiver> receiver_;
    std::optional<Start> start_;
    PeerLockstep lockstep_;
    std::uint32_t nextInputStep_ = 0;
    std::uint32_t lastPingMs_ = 0;
    std::uint32_t pingNonce_ = 0;
    std::vector<std::string> lines_;
    std::string ended_;
};

}  // namespace net
