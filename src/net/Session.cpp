#include "net/Session.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace net {

namespace {

constexpr std::uint32_t kPingEveryMs = 1000;

bool sameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

// ---- The host ----

HostSession::HostSession(std::unique_ptr<Transport> transport, HostSettings settings, std::uint32_t nowMs)
    : transport_(std::move(transport)),
      settings_(std::move(settings)),
      hash_(battlefieldHash(settings_.battlefield)),
      lastPumpMs_(nowMs) {
    if (settings_.hostPlays)
        players_.push_back({0, cleanName(settings_.hostName), settings_.hostSide, true});
}

HostSession::Member* HostSession::member(PeerId peer) {
    for (Member& m : members_)
        if (m.peer == peer)
            return &m;
    return nullptr;
}

HostSession::Member* HostSession::memberAt(int seat) {
    for (Member& m : members_)
        if (m.greeted && m.seat == seat)
            return &m;
    return nullptr;
}

void HostSession::send(PeerId peer, const Message& message) {
    const std::string bytes = encode(message);
    if (!bytes.empty())
        transport_->send(peer, channelOf(message), bytes);
}

void HostSession::broadcast(const Message& message) {
    const std::string bytes = encode(message);
    if (bytes.empty())
        return;
    for (const Member& m : members_)
        if (m.greeted && !m.leaving)
            transport_->send(m.peer, channelOf(message), bytes);
}

void HostSession::sendOff(Member& m, const std::string& reason) {
    send(m.peer, Farewell{cutText(reason)});
    // Later, not now: the farewell goes first.
    transport_->disconnect(m.peer);
    m.leaving = true;
    m.leavingMs = lastPumpMs_;
}

void HostSession::sendLobby(std::uint32_t nowMs) {
    lobbyChanged_ = false;
    lobbySentMs_ = nowMs;
    Lobby lobby;
    lobby.battlefieldName = settings_.battlefieldName;
    lobby.themeDirectory = settings_.themeDirectory;
    lobby.battlefieldBytes = static_cast<std::uint32_t>(settings_.battlefield.size());
    lobby.battlefieldHash = hash_;
    lobby.difficulty = settings_.difficulty;
    lobby.weather = settings_.weather;
    lobby.players = players_;
    for (const Member& m : members_) {
        if (!m.greeted || m.leaving)
            continue;
        lobby.yourSeat = static_cast<std::uint8_t>(m.seat);
        send(m.peer, lobby);
    }
}

std::string HostSession::uniqueName(const std::string& wanted, int seat) const {
    auto taken = [&](const std::string& name) {
        for (const LobbyPlayer& p : players_)
            if (static_cast<int>(p.seat) != seat && sameName(p.name, name))
                return true;
        return false;
    };
    if (!taken(wanted))
        return wanted;
    // Some number up to one more than the players is free; the name is cut to make room for it.
    for (int n = 2; n <= kMaxPlayers + 1; ++n) {
        const std::string suffix = " (" + std::to_string(n) + ")";
        std::string base = wanted.substr(0, kMaxNameBytes - suffix.size());
        while (!base.empty() && base.back() == ' ')
            base.pop_back();
        const std::string name = cleanName(base + suffix);
        if (!taken(name))
            return name;
    }
    return wanted;  // not reached: there are more numbers than players
}

bool HostSession::peersReady() const {
    for (const LobbyPlayer& p : players_)
        if (!p.ready)
            return false;
    return true;
}

void HostSession::setHostSide(Side side) {
    if (!settings_.hostPlays || started())
        return;
    players_[0].side = side;
    settings_.hostSide = side;
    lobbyChanged();
}

void HostSession::pump(std::uint32_t nowMs, std::uint32_t waitMs) {
    lastPumpMs_ = nowMs;
    for (NetEvent e = transport_->poll(waitMs); e.type != NetEvent::Type::None; e = transport_->poll(0)) {
        if (e.type == NetEvent::Type::Connected) {
            connected(e.peer, nowMs);
        } else if (e.type == NetEvent::Type::Disconnected) {
            left(e.peer, " left the battle.");
        } else if (Member* m = member(e.peer)) {
            if (m->leaving)
                continue;
            bool within;
            if (e.channel == kBattleChannel) {
                within = m->battleAllowance >= 1.0;
                m->battleAllowance -= within ? 1.0 : 0.0;
            } else {
                within = m->budget.allow(e.channel, e.bytes.size(), nowMs);
            }
            if (!within) {
                if (++m->overruns > kMaxOverruns) {
                    const PeerId peer = m->peer;
                    transport_->drop(peer);
                    left(peer, " sent more than the host can take; the computer takes over the soldier.");
                }
                continue;
            }
            const std::optional<Message> message = decode(e.bytes);
            // A message on a channel other than its own is as bad as a broken one.
            if (message && channelOf(*message) == e.channel)
                received(*m, *message, nowMs);
        }
    }
    dropSilent(nowMs);
    if (lockstep_) {
        for (int seat : lockstep_->stalled(nowMs))
            announceLost(seat, " stopped answering; the computer takes over the soldier.");
    } else if (lobbyChanged_ && (!lobbySentMs_ || nowMs - *lobbySentMs_ >= kLobbyEveryMs)) {
        sendLobby(nowMs);
    }
    transport_->flush();
}

void HostSession::connected(PeerId peer, std::uint32_t nowMs) {
    if (member(peer))
        return;
    const std::string address = transport_->address(peer);
    // The oldest silent connection from this address gives way to the newest: a player trying
    // again is let in, and one address never holds more than its share of the waiting room.
    int fromThere = 0;
    for (const Member& m : members_)
        fromThere += !m.greeted && !m.leaving && m.address == address ? 1 : 0;
    if (fromThere >= kMaxUngreetedPerAddress) {
        const auto oldest = std::find_if(members_.begin(), members_.end(), [&](const Member& m) {
            return !m.greeted && !m.leaving && m.address == address;
        });
        transport_->drop(oldest->peer);
        members_.erase(oldest);
    }
    const auto waiting = std::count_if(members_.begin(), members_.end(),
                                       [](const Member& m) { return !m.greeted && !m.leaving; });
    if (waiting >= kMaxUngreeted) {
        // Not a member: whatever it sends before it is gone is ignored.
        send(peer, Farewell{"The host is busy; try again in a moment."});
        transport_->disconnect(peer);
        return;
    }
    Member m;
    m.peer = peer;
    m.address = address;
    m.connectedMs = nowMs;
    members_.push_back(m);
}

void HostSession::dropSilent(std::uint32_t nowMs) {
    for (std::size_t i = 0; i < members_.size();) {
        const Member& m = members_[i];
        // One told to go that does not go is let go as a silent one is, as long after.
        const std::uint32_t since = m.leaving ? m.leavingMs : m.connectedMs;
        if ((!m.greeted || m.leaving) && static_cast<std::uint32_t>(nowMs - since) >= kHelloTimeoutMs) {
            transport_->drop(m.peer);
            const PeerId peer = m.peer;
            if (m.greeted)
                left(peer, " left the battle.");
            else
                members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

void HostSession::joined(Member& m, const Hello& hello) {
    std::string refusal;
    if (hello.protocol != kProtocolVersion)
        refusal = "This host speaks network protocol " + std::to_string(kProtocolVersion) +
                  "; this game speaks " + std::to_string(hello.protocol) + ".";
    else if (hello.gameVersion != settings_.gameVersion)
        refusal = "This host plays version " + settings_.gameVersion + "; this game is version " +
                  hello.gameVersion + ".";
    else if (started())
        refusal = "The battle has already begun.";
    else if (static_cast<int>(players_.size()) >= settings_.maxPlayers)
        refusal = "The battle is full.";
    if (!refusal.empty()) {
        sendOff(m, refusal);
        return;
    }
    m.greeted = true;
    m.seat = static_cast<int>(players_.size());
    players_.push_back(
        {static_cast<std::uint8_t>(m.seat), uniqueName(hello.name, m.seat), hello.side, false});
    lobbyChanged();
}

void HostSession::received(Member& m, const Message& message, std::uint32_t nowMs) {
    if (const auto* ping = std::get_if<Ping>(&message)) {
        if (!ping->reply)
            send(m.peer, Ping{ping->nonce, true});
        return;
    }
    if (!m.greeted) {
        if (const auto* hello = std::get_if<Hello>(&message))
            joined(m, *hello);
        return;
    }
    LobbyPlayer& me = players_[static_cast<std::size_t>(m.seat)];
    if (!started()) {
        if (const auto* name = std::get_if<SetName>(&message))
            me.name = uniqueName(name->name, m.seat);
        else if (const auto* side = std::get_if<SetSide>(&message))
            me.side = side->side;
        else if (const auto* ready = std::get_if<SetReady>(&message))
            me.ready = ready->ready;
        else if (std::holds_alternative<WantBattlefield>(message)) {
            // Once per player: the file is as large as the reader allows.
            if (!m.sentBattlefield)
                for (const BattlefieldChunk& c : chunksOf(settings_.battlefield))
                    send(m.peer, c);
            m.sentBattlefield = true;
            return;
        } else
            return;
        lobbyChanged();
        return;
    }
    // In battle: requests and digests, for this member's seat only.
    if (const auto* input = std::get_if<InputFor>(&message)) {
        lockstep_->receive(m.seat, *input, nowMs);
    } else if (const auto* digest = std::get_if<DigestAt>(&message)) {
        lockstep_->seatDigest(m.seat, *digest);
        handleParted();
    }
}

void HostSession::left(PeerId peer, const std::string& why) {
    auto it =
        std::find_if(members_.begin(), members_.end(), [peer](const Member& m) { return m.peer == peer; });
    if (it == members_.end())
        return;
    const int seat = it->seat;
    const bool greeted = it->greeted;
    members_.erase(it);
    if (!greeted)
        return;
    if (started()) {
        passToComputer(seat, why);
        return;
    }
    // In the lobby the seats close up.
    players_.erase(players_.begin() + seat);
    for (std::size_t i = 0; i < players_.size(); ++i)
        players_[i].seat = static_cast<std::uint8_t>(i);
    for (Member& m : members_)
        if (m.greeted && m.seat > seat)
            --m.seat;
    lobbyChanged();
}

void HostSession::passToComputer(int seat, const std::string& why) {
    // Through the lockstep, so the next step marks the seat for every machine.
    if (lockstep_ && lockstep_->passToComputer(seat))
        announceLost(seat, why);
}

void HostSession::announceLost(int seat, const std::string& why) {
    const std::string line = cutText(players_[static_cast<std::size_t>(seat)].name + why);
    lines_.push_back(line);
    broadcast(SeatLost{static_cast<std::uint8_t>(seat), line});
}

Start HostSession::start(const replay::GeneratorState& generator) {
    // A player who joined since the last Lobby learns his seat before the battle starts.
    if (lobbyChanged_)
        sendLobby(lastPumpMs_);
    Start s{generator, players_};
    // Every player counts as heard from at the start: the clock is the host's, not from zero.
    lockstep_.emplace(static_cast<int>(players_.size()), lastPumpMs_, settings_.hostPlays);
    broadcast(s);
    transport_->flush();
    return s;
}

bool HostSession::inputsReady() const {
    return lockstep_ && lockstep_->inputsReady();
}

bool HostSession::mayStep(std::uint32_t nowMs) {
    if (!lockstep_)
        return false;
    const bool may = lockstep_->mayStep(nowMs);
    for (int seat : lockstep_->tooLate())
        announceLost(seat, " kept the battle waiting; the computer takes over the soldier.");
    return may;
}

Step HostSession::step(const SeatInput& own, std::uint32_t ticks, std::vector<replay::GeneratorState> jumps,
                       std::uint32_t nowMs) {
    if (settings_.hostPlays)
        lockstep_->receive(0, {lockstep_->nextStepNumber(), own}, nowMs);
    Step s = lockstep_->nextStep(ticks, std::move(jumps));
    for (Member& m : members_)
        m.battleAllowance = std::min(kBattleBurst, m.battleAllowance + kBattlePerStep);
    broadcast(lockstep_->lastChanges());
    return s;
}

void HostSession::ownDigest(const DigestAt& digest) {
    if (!lockstep_)
        return;
    lockstep_->ownDigest(digest);
    handleParted();
}

void HostSession::handleParted() {
    for (const HostLockstep::Parted& p : lockstep_->parted()) {
        const std::string clock = battleClock(p.step);
        // His game stops with its own replay; the others go on with the computer in his place.
        if (Member* m = memberAt(p.seat))
            sendOff(*m, "Out of sync at " + clock);
        passToComputer(p.seat, " is out of sync at " + clock + "; the computer takes over the soldier.");
    }
}

std::vector<std::string> HostSession::takeLines() {
    std::vector<std::string> out;
    out.swap(lines_);
    return out;
}

void HostSession::close(const std::string& reason) {
    broadcast(Farewell{cutText(reason)});
    for (const Member& m : members_)
        transport_->disconnect(m.peer);
    transport_->flush();
}

// ---- A player ----

namespace {

// The kind byte of Lobby (see docs/network-protocol.md) and where its battlefield size sits.
constexpr std::uint8_t kLobbyKind = 6;
constexpr std::size_t kLobbySizeAt = 2;

// The line for a message from the host that does not decode. A Lobby naming a battlefield over
// the reader's limit is the one such refusal worth its own words.
std::string unreadable(std::string_view bytes) {
    if (bytes.size() >= kLobbySizeAt + 4 && static_cast<std::uint8_t>(bytes[0]) == kLobbyKind) {
        std::uint32_t size = 0;
        for (std::size_t i = 0; i < 4; ++i)
            size |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[kLobbySizeAt + i]))
                    << (8 * i);
        if (size > replay::kMaxBattlefieldBytes)
            return "The host's battlefield is larger than this game takes (" +
                   std::to_string(replay::kMaxBattlefieldBytes >> 20) + " MiB).";
    }
    return "The host sent a message this game cannot read.";
}

// What a lobby says about the battle itself; only the players may change while it lasts.
bool sameBattle(const Lobby& a, const Lobby& b) {
    return a.battlefieldName == b.battlefieldName && a.themeDirectory == b.themeDirectory &&
           a.battlefieldBytes == b.battlefieldBytes && a.battlefieldHash == b.battlefieldHash &&
           a.difficulty == b.difficulty && a.weather == b.weather;
}

// The same seats, names and sides (readiness aside).
bool samePlayers(const std::vector<LobbyPlayer>& a, const std::vector<LobbyPlayer>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const LobbyPlayer& x, const LobbyPlayer& y) {
        return x.seat == y.seat && x.name == y.name && x.side == y.side;
    });
}

}  // namespace

PeerSession::PeerSession(std::unique_ptr<Transport> transport, Hello hello)
    : transport_(std::move(transport)), hello_(std::move(hello)) {
    hello_.name = cleanName(hello_.name);
}

void PeerSession::send(const Message& message) {
    const std::string bytes = encode(message);
    if (host_ != 0 && !bytes.empty())
        transport_->send(host_, channelOf(message), bytes);
}

void PeerSession::end(const std::string& line) {
    if (ended_.empty())
        ended_ = line;
    if (host_ != 0) {
        transport_->drop(host_);
        host_ = 0;
    }
}

void PeerSession::pump(std::uint32_t nowMs, std::uint32_t waitMs) {
    for (NetEvent e = transport_->poll(waitMs); e.type != NetEvent::Type::None; e = transport_->poll(0)) {
        if (e.type == NetEvent::Type::Connected) {
            host_ = e.peer;
            send(hello_);
        } else if (e.type == NetEvent::Type::Disconnected) {
            if (ended_.empty())
                ended_ = host_ == 0 ? "No host answered."
                         : start_   ? "The host has left the battle."
                                    : "The host has left.";
            host_ = 0;
        } else if (e.peer == host_ && host_ != 0) {
            arrived(e, nowMs);
        }
    }
    if (host_ != 0) {
        lockstep_.measured(transport_->roundTrip(host_));
        if (static_cast<std::uint32_t>(nowMs - lastPingMs_) >= kPingEveryMs) {
            lastPingMs_ = nowMs;
            send(Ping{++pingNonce_, false});
        }
    }
    transport_->flush();
}

void PeerSession::arrived(const NetEvent& e, std::uint32_t nowMs) {
    // A dropped step would leave this battle behind for good: a host that floods ends it.
    if (!budget_.allow(e.channel, e.bytes.size(), nowMs))
        return end("The host sent more than the game can take.");
    // The host's channels are reliable and ordered: a message that is broken or out of place
    // comes from a broken or hostile host, and nothing after it can be trusted.
    const std::optional<Message> message = decode(e.bytes);
    if (!message)
        return end(unreadable(e.bytes));
    if (channelOf(*message) != e.channel)
        return end("The host sent a message on the wrong channel.");
    if (!start_ && e.channel == kBattleChannel) {
        // The battle's messages may overtake the Start on its own channel: held for it.
        if (!std::holds_alternative<StepChanges>(*message) && !std::holds_alternative<SeatLost>(*message))
            return end("The host sent a message only players send.");
        if (early_.size() >= kMaxEarly)
            return end("The host sent too much of the battle before starting it.");
        early_.push_back(*message);
        return;
    }
    received(*message);
}

void PeerSession::received(const Message& message) {
    if (const auto* lobby = std::get_if<Lobby>(&message)) {
        lobbyArrived(*lobby);
    } else if (const auto* chunk = std::get_if<BattlefieldChunk>(&message)) {
        if (!receiver_)
            end("The host sent a battlefield this game did not ask for.");
        else if (!receiver_->add(*chunk))
            end(receiver_->failure());
    } else if (const auto* start = std::get_if<Start>(&message)) {
        startArrived(*start);
    } else if (const auto* step = std::get_if<StepChanges>(&message)) {
        if (const std::string why = lockstep_.refusal(*step); !why.empty())
            end(why);
        else
            lockstep_.receive(*step);
    } else if (const auto* lost = std::get_if<SeatLost>(&message)) {
        seatLost(*lost);
    } else if (const auto* bye = std::get_if<Farewell>(&message)) {
        end(printableText(bye->reason, std::string::npos, "The host ended the session."));
    } else if (const auto* ping = std::get_if<Ping>(&message)) {
        if (!ping->reply)
            send(Ping{ping->nonce, true});
    } else {
        end("The host sent a message only players send.");
    }
}

void PeerSession::lobbyArrived(const Lobby& lobby) {
    if (start_)
        return;  // the battle's seats are the Start's
    // The player's game looks for this battlefield, asks for it and checks its theme once.
    if (lobby_ && !sameBattle(*lobby_, lobby))
        return end("The host changed the battle's settings in the lobby.");
    lobby_ = lobby;
}

void PeerSession::startArrived(const Start& start) {
    if (start_)
        return end("The host started the battle twice.");
    if (!lobby_)
        return end("The host started the battle before sending the lobby.");
    if (lobby_->yourSeat >= start.players.size())
        return end("The host started the battle without this player's seat.");
    if (!samePlayers(lobby_->players, start.players))
        return end("The host started the battle with other players than its lobby.");
    if (!problem_.empty())
        return end(problem_);
    if (!saidReady_)
        return end("The host started the battle before this player was ready.");
    start_ = start;
    lockstep_.setSeats(static_cast<int>(start.players.size()));
    // Nothing of ours can reach the host before the first steps: those go as they are.
    nextInputStep_ = 0;
    std::vector<Message> early;
    early.swap(early_);
    for (const Message& m : early) {
        if (!ended_.empty())
            break;
        received(m);
    }
}

void PeerSession::seatLost(const SeatLost& lost) {
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << lost.seat);
    if (lost.seat >= start_->players.size())
        return end("The host's line names a seat this battle does not have.");
    // A seat passes to the computer once: so at most one line per seat.
    if (lostSeats_ & bit)
        return end("The host passed the same seat to the computer twice.");
    lostSeats_ = static_cast<std::uint8_t>(lostSeats_ | bit);
    lines_.push_back(printableText(lost.line, std::string::npos,
                                   "A player has left; the computer takes over the soldier."));
}

void PeerSession::setName(const std::string& name) {
    send(SetName{cleanName(name)});
}
void PeerSession::setSide(Side side) {
    send(SetSide{side});
}
void PeerSession::setReady(bool ready) {
    if (ready && (!problem_.empty() || host_ == 0))
        return;
    saidReady_ = saidReady_ || ready;
    send(SetReady{ready});
}

void PeerSession::cannotPlay(const std::string& line) {
    if (problem_.empty())
        problem_ = line;
}

void PeerSession::wantBattlefield() {
    if (!lobby_ || receiver_)
        return;
    receiver_.emplace(lobby_->battlefieldBytes, lobby_->battlefieldHash);
    if (receiver_->failed())
        return end(receiver_->failure());
    if (!receiver_->complete())
        send(WantBattlefield{});
}

void PeerSession::sendInput(const SeatInput& input) {
    if (!start_)
        return;
    // Every step from the last one sent up to the one now due, so the host never waits for a
    // step this player skipped; none for steps already received, whose time has passed at the
    // host (those would only set the requests the first one due sets too).
    const std::uint32_t due = lockstep_.inputStep();
    nextInputStep_ = std::max(nextInputStep_, lockstep_.received());
    while (nextInputStep_ <= due) {
        send(InputFor{nextInputStep_, input});
        ++nextInputStep_;
    }
}

void PeerSession::sendDigest(const DigestAt& digest) {
    send(digest);
}

std::vector<std::string> PeerSession::takeLines() {
    std::vector<std::string> out;
    out.swap(lines_);
    return out;
}

void PeerSession::leave() {
    if (host_ != 0)
        transport_->disconnect(host_);
    transport_->flush();
}

}  // namespace net
