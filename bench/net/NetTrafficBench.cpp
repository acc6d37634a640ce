// A timed run of a network battle of eight players in one process: the host plays seat 0 and
// seven scripted players join over ENet on 127.0.0.1, each machine with the game's own battle.
// The host steps by the clock (50 a second), so ENet's keep-alives and acknowledgements come as
// in a real battle. Traffic is ENet's own count (UDP payloads: ENet's headers, commands and
// acknowledgements included, the IP and UDP headers not). Beside it, the steps' message bytes as
// sent (only the seats that changed) and as they would be with every seat in every step.
// Usage: bench_net_traffic [--seconds N] [--aim every|held]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "net/Lockstep.h"
#include "support/NetRig.h"

namespace {

namespace fs = std::filesystem;

int run(std::uint32_t seconds, netrig::Aim aim) {
    const fs::path dir = fs::temp_directory_path() / ("bench_net_traffic_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The working directory is switched to the game's data directory before the battlefield is
    // written into the temporary directory, which carries the process id so that two runs at once
    // do not share files.
    fs::current_path(VELMORA_DATA_DIR);
    const std::string path = netrig::writeField(dir);
    std::string bytes;
    // An empty path from writeField and a failed read of the written file both end the run with
    // the same message, before any network set-up.
    if (path.empty() ||
        platform::readRegularFile(path, replay::kMaxBattlefieldBytes, bytes) != platform::ReadResult::Ok) {
        std::fprintf(stderr, "cannot write the battlefield in %s\n", dir.c_str());
        return 1;
    }
    // The host keeps seat 0, so only the remaining seats are scripted peers.
    constexpr int kPeers = net::kMaxPlayers - 1;
    std::string error;
    auto listening = net::Transport::listen(0, kPeers, "127.0.0.1", error);
    if (!listening) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // The peers join whatever port the transport reports after listening on port 0, not a fixed
    // one.
    const std::uint16_t port = listening->port();
    net::HostSession session(std::move(listening), netrig::hostSettings(bytes), 0);
    std::vector<std::unique_ptr<netrig::PeerEnd>> peers;
    for (int i = 0; i < kPeers; ++i) {
        auto p = std::make_unique<netrig::PeerEnd>();
        p->session = netrig::join(port, "P" + std::to_string(i + 1),
                                  i % 2 ? net::Side::Allied : net::Side::Axis, error);
        if (!p->session) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        p->seat = i + 1;
        p->player = netrig::Player(aim);
        peers.push_back(std::move(p));
    }
    const auto t0 = netrig::Clock::now();
    const auto lobbyDeadline = t0 + std::chrono::seconds(60);
    std::vector<bool> readied(kPeers, false);
    // The host and every peer are pumped in turn until all peers are connected and ready. Each
    // peer is set ready once, on the first pump where it reports a lobby, and readied keeps it
    // from being sent again.
    while (netrig::Clock::now() < lobbyDeadline &&
           !(session.connectedPeers() == kPeers && session.peersReady())) {
        session.pump(netrig::msSince(t0), 1);
        for (int i = 0; i < kPeers; ++i) {
            peers[i]->session->pump(netrig::msSince(t0), 0);
            if (!readied[i] && peers[i]->session->lobby()) {
                peers[i]->session->setReady(true);
                readied[i] = true;
            }
        }
    }
    // The loop can also end on the 60-second deadline, so both conditions are checked again here.
    if (!session.peersReady() || session.connectedPeers() != kPeers) {
        std::fprintf(stderr, "the players did not all join\n");
        return 1;
    }
    replay::SharedRandom random;
    // A fixed seed gives every run the same generator state, so the battles and traffic of two
    // runs can be compared.
    random.seed(20261214);
    const net::Start start = session.start(random.capture());
    // Waiting for every peer's start message shares the lobby's deadline, so joining and starting
    // together get 60 seconds.
    while (netrig::Clock::now() < lobbyDeadline && !std::all_of(peers.begin(), peers.end(), [](auto& p) {
               return p->session->started().has_value();
           })) {
        session.pump(netrig::msSince(t0), 1);
        for (auto& p : peers)
            p->session->pump(netrig::msSince(t0), 0);
    }
    netrig::HostEnd host(session);
    host.player = netrig::Player(aim);
    if (!host.machine.begin(path, start, random))
        return 1;
    for (auto& p : peers)
        if (!p->session->started() || !p->machine.begin(path, start, random))
            return 1;

    // Counters taken here leave the lobby and start traffic out of the battle figures.
    const std::uint64_t hostBefore = session.transport().bytesSent();
    std::vector<std::uint64_t> peerBefore;
    for (auto& p : peers)
        peerBefore.push_back(p->session->transport().bytesSent());
    // With 50 steps a second, the default 60 seconds gives 3000 steps.
    const std::uint32_t steps = seconds * net::kStepsPerSecond;
    std::uint64_t sentStepBytes = 0, everySeatBytes = 0;
    const std::uint32_t battleStart = netrig::msSince(t0);
    host.startedMs = battleStart;
    host.waitingSince = battleStart;
    // The wall-clock limit is four times the battle plus a minute: 300 s for a 60 s battle.
    const auto deadline = netrig::Clock::now() + std::chrono::seconds(seconds * 4 + 60);
    while (netrig::Clock::now() < deadline &&
           !std::all_of(peers.begin(), peers.end(), [&](auto& p) { return p->steps >= steps; })) {
        const std::uint32_t now = netrig::msSince(t0);
        const std::uint32_t before = host.steps;
        host.turn(now, steps, random);
        // Only a step the host actually made is measured: once as the changes sent, once with
        // every seat encoded against an empty set of changes.
        if (host.steps != before) {
            sentStepBytes += net::encode(session.lockstep()->lastChanges()).size();
            const net::Step& whole = host.lastStep;
            everySeatBytes += net::encode(net::changesOf(whole, {})).size();
        }
        for (auto& p : peers)
            p->turn(now, random);
        // The thread sleeps 500 µs only on turns that made no step, so stepping is not delayed.
        if (host.steps == before)
            ::usleep(500);
    }
    const double wall = (netrig::msSince(t0) - battleStart) / 1000.0;
    // The last digests reach the host.
    const auto drained = netrig::Clock::now() + std::chrono::seconds(5);
    // For up to 5 s, the host is pumped until it has compared kPeers × seconds digests (7 × 60 =
    // 420 by default).
    while (netrig::Clock::now() < drained && session.lockstep()->matches() < kPeers * seconds) {
        session.pump(netrig::msSince(t0), 1);
        for (auto& p : peers)
            p->session->pump(netrig::msSince(t0), 0);
    }
    bool same = true;
    for (auto& p : peers)
        same = same && p->machine.digests == host.machine.digests;

    // Rates are per second of battle from the host's step count; the wall figure is printed beside
    // them.
    const double battleSeconds = static_cast<double>(host.steps) / net::kStepsPerSecond;
    const double hostSent = static_cast<double>(session.transport().bytesSent() - hostBefore);
    std::vector<double> up;
    for (int i = 0; i < kPeers; ++i)
        up.push_back(static_cast<double>(peers[i]->session->transport().bytesSent() - peerBefore[i]));
    // Sorting lets front, middle and back give min, median and max; with seven peers the median is
    // up[3].
    std::sort(up.begin(), up.end());
    std::printf("aim %s: %u steps (%.0f s of battle) in %.1f s, %u steps without every request\n",
                aim == netrig::Aim::Held ? "held" : "every step", host.steps, battleSeconds, wall,
                host.stepsWithoutAll);
    // A seat passed to the computer asks for nothing from then on: the figures would be too low.
    int humans = 0;
    // Any seat passed to the computer lowers this count and makes the exit code 1.
    for (int seat = 0; seat < net::kMaxPlayers; ++seat)
        humans += session.lockstep()->human(seat) ? 1 : 0;
    std::printf(
        "digests: %s on all 8 machines, host compared %u equal, out of sync: %s; seats still played "
        "by people: %d, lines shown: %zu\n",
        same ? "equal" : "DIFFERENT", session.lockstep()->matches(),
        session.lockstep()->mismatches() != 0 ? "yes" : "no", humans, host.lines.size());
    std::printf("host sent %.0f bytes: %.0f B/s per player per second of battle (%.0f per wall second)\n",
                hostSent, hostSent / kPeers / battleSeconds, hostSent / kPeers / wall);
    std::printf("players sent (min / median / max): %.0f / %.0f / %.0f B/s per second of battle\n",
                up.front() / battleSeconds, up[up.size() / 2] / battleSeconds, up.back() / battleSeconds);
    std::printf("step messages: %.1f bytes on average as sent, %.1f with every seat\n",
                static_cast<double>(sentStepBytes) / host.steps,
                static_cast<double>(everySeatBytes) / host.steps);
    // Each peer is pumped once more after the close.
    session.close("The benchmark is over.");
    for (auto& p : peers)
        p->session->pump(netrig::msSince(t0), 10);
    fs::remove_all(dir);
    return same && humans == net::kMaxPlayers ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint32_t seconds = 60;
    netrig::Aim aim = netrig::Aim::EveryStep;
    // Options are read in pairs. A trailing option with no value is ignored, any --aim other than
    // "held" means every step, and seconds is at least 1.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = static_cast<std::uint32_t>(std::max(1, std::atoi(argv[i + 1])));
        else if (std::strcmp(argv[i], "--aim") == 0)
            aim = std::strcmp(argv[i + 1], "held") == 0 ? netrig::Aim::Held : netrig::Aim::EveryStep;
    }
    return run(seconds, aim);
}
