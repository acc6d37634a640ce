// Network battles when the network or a machine fails, each machine with the game's own battle,
// on this machine only:
//  - a lossy, slow link (5 % of packets lost, 100 ms each way with 30 ms of jitter), made by the
//    kernel's netem on the loopback device of a network namespace of the test's own (skipped
//    where the kernel or the tools refuse), and the same link made by a relay in the test;
//  - a joining player's process killed mid-battle;
//  - the host's process killed mid-battle.
// Every wait is bounded; nothing asserts on how fast this machine is.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "support/NetRig.h"

namespace {

namespace fs = std::filesystem;
using netrig::Clock;
using std::chrono::seconds;

constexpr const char* kInsideVariable = "VELMORA_NETFAULTS_INSIDE";

// A UDP relay on 127.0.0.1 between one player and the host that loses and delays packets each
// way, as a poor link does (jitter reorders them too). Driven by pump(), in the test's loop.
class LossyRelay {
  public:
    LossyRelay(std::uint16_t hostPort, double loss, int delayMs, int jitterMs)
        : loss_(loss), delayMs_(delayMs), jitterMs_(jitterMs), random_(20261214) {
        front_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        back_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        host_ = any;
        host_.sin_port = htons(hostPort);
        ok_ = front_ >= 0 && back_ >= 0 &&
              ::bind(front_, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0 &&
              ::bind(back_, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0;
        socklen_t length = sizeof any;
        if (ok_ && ::getsockname(front_, reinterpret_cast<sockaddr*>(&any), &length) == 0)
            port_ = ntohs(any.sin_port);
    }
    ~LossyRelay() {
        if (front_ >= 0)
            ::close(front_);
        if (back_ >= 0)
            ::close(back_);
    }
    LossyRelay(const LossyRelay&) = delete;
    LossyRelay& operator=(const LossyRelay&) = delete;

    bool ok() const { return ok_ && port_ != 0; }
    std::uint16_t port() const { return port_; }
    std::uint64_t dropped() const { return dropped_; }
    std::uint64_t passed() const { return passed_; }

    void pump() {
        const auto now = Clock::now();
        char buffer[65536];
        for (;;) {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t n = ::recvfrom(front_, buffer, sizeof buffer, MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr*>(&from), &length);
            if (n < 0)
                break;
            player_ = from;
            hold(now, true, std::string(buffer, static_cast<std::size_t>(n)));
        }
        for (;;) {
            const ssize_t n = ::recv(back_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0)
                break;
            hold(now, false, std::string(buffer, static_cast<std::size_t>(n)));
        }
        for (auto it = held_.begin(); it != held_.end();) {
            if (it->due > now) {
                ++it;
                continue;
            }
            if (it->toHost)
                ::sendto(back_, it->bytes.data(), it->bytes.size(), 0,
                         reinterpret_cast<const sockaddr*>(&host_), sizeof host_);
            else if (player_.sin_port != 0)
                ::sendto(front_, it->bytes.data(), it->bytes.size(), 0,
                         reinterpret_cast<const sockaddr*>(&player_), sizeof player_);
            it = held_.erase(it);
        }
    }

  private:
    struct Held {
        Clock::time_point due;
        bool toHost;
        std::string bytes;
    };
    void hold(Clock::time_point now, bool toHost, std::string bytes) {
        if (std::uniform_real_distribution<double>(0.0, 1.0)(random_) < loss_) {
            ++dropped_;
            return;
        }
        ++passed_;
        const int ms = delayMs_ + std::uniform_int_distribution<int>(-jitterMs_, jitterMs_)(random_);
        held_.push_back({now + std::chrono::milliseconds(ms), toHost, std::move(bytes)});
    }
    double loss_;
    int delayMs_, jitterMs_;
    std::mt19937 random_;
    int front_ = -1, back_ = -1;
    bool ok_ = false;
    std::uint16_t port_ = 0;
    sockaddr_in host_{}, player_{};
    std::vector<Held> held_;
    std::uint64_t dropped_ = 0, passed_ = 0;
};

struct NetFaults : ::testing::Test {
    fs::path dir;
    std::string field;
    std::string bytes;
    void SetUp() override {
        fs::current_path(VELMORA_DATA_DIR);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("net_faults_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        field = netrig::writeField(dir);
        ASSERT_FALSE(field.empty());
        ASSERT_EQ(platform::readRegularFile(field, replay::kMaxBattlefieldBytes, bytes),
                  platform::ReadResult::Ok);
    }
    void TearDown() override { fs::remove_all(dir); }
};

// Lobby and start for a host in this process: `players` join (each pumped by `pumpPlayers`),
// all ready. The Start, or nothing when they did not all come within a minute.
template <typename PumpPlayers>
std::optional<net::Start> gatherAndStart(net::HostSession& host, int players, replay::SharedRandom& random,
                                         PumpPlayers pumpPlayers) {
    const auto t0 = Clock::now();
    const auto until = t0 + seconds(60);
    while (Clock::now() < until && !(host.connectedPeers() == players && host.peersReady())) {
        host.pump(netrig::msSince(t0), 1);
        pumpPlayers(netrig::msSince(t0));
    }
    if (host.connectedPeers() != players || !host.peersReady())
        return std::nullopt;
    random.seed(20261214);
    return host.start(random.capture());
}

// A player in this process, from joining to his battle's start; false when it did not start
// within a minute. `alsoPump` keeps the other machines of this process going meanwhile.
template <typename AlsoPump>
bool joinAndBegin(netrig::PeerEnd& peer, const std::string& field, replay::SharedRandom& random,
                  AlsoPump alsoPump) {
    const auto t0 = Clock::now();
    bool readied = false;
    while (Clock::now() < t0 + seconds(60) && !peer.session->started() && peer.session->ended().empty()) {
        alsoPump();
        peer.session->pump(netrig::msSince(t0), 1);
        if (!readied && peer.session->lobby()) {
            peer.session->setReady(true);
            readied = true;
        }
    }
    if (!peer.session->started() || !peer.session->lobby())
        return false;
    peer.seat = peer.session->lobby()->yourSeat;
    return peer.machine.begin(field, *peer.session->started(), random);
}

// The lossy battle, host and player in this process: a minute of battle (3,000 steps) through
// `link` (the relay, or nothing when the kernel's netem slows the loopback device).
void lossyBattle(const std::string& field, const std::string& bytes, bool relay, const char* how) {
    std::string error;
    auto listening = net::Transport::listen(0, 2, "127.0.0.1", error);
    ASSERT_TRUE(listening) << error;
    const std::uint16_t hostPort = listening->port();
    std::unique_ptr<LossyRelay> link;
    if (relay) {
        link = std::make_unique<LossyRelay>(hostPort, 0.05, 100, 30);
        ASSERT_TRUE(link->ok());
    }
    const auto pumpLink = [&] {
        if (link)
            link->pump();
    };
    net::HostSession session(std::move(listening), netrig::hostSettings(bytes), 0);
    netrig::PeerEnd peer;
    peer.session = netrig::join(link ? link->port() : hostPort, "Ann", net::Side::Axis, error);
    ASSERT_TRUE(peer.session) << error;
    replay::SharedRandom random;
    const auto t0 = Clock::now();
    bool readied = false;
    const std::optional<net::Start> start = gatherAndStart(session, 1, random, [&](std::uint32_t now) {
        pumpLink();
        peer.session->pump(now, 0);
        if (!readied && peer.session->lobby())
            readied = (peer.session->setReady(true), true);
    });
    ASSERT_TRUE(start);
    ASSERT_TRUE(joinAndBegin(peer, field, random, [&] {
        pumpLink();
        session.pump(netrig::msSince(t0), 0);
    }));
    netrig::HostEnd host(session);
    ASSERT_TRUE(host.machine.begin(field, *start, random));

    constexpr std::uint32_t kSteps = 60 * net::kStepsPerSecond;
    const std::uint32_t begun = netrig::msSince(t0);
    host.startedMs = begun;
    host.waitingSince = begun;
    std::uint32_t highestDelay = 0;
    std::uint32_t stalledAtStep = 0;
    const auto deadline = Clock::now() + std::chrono::minutes(8);
    while (Clock::now() < deadline && peer.steps < kSteps && peer.session->ended().empty()) {
        const std::uint32_t now = netrig::msSince(t0);
        const std::uint32_t before = host.steps;
        host.turn(now, kSteps, random);
        pumpLink();
        peer.turn(now, random);
        pumpLink();
        highestDelay = std::max(highestDelay, peer.session->lockstep().inputDelay());
        if (stalledAtStep == 0 && !host.lines.empty())
            stalledAtStep = host.steps;
        if (host.steps == before)
            ::usleep(1000);
    }
    const double taken = (netrig::msSince(t0) - begun) / 1000.0;
    // The last digests reach the host.
    const auto drained = Clock::now() + seconds(20);
    while (Clock::now() < drained && session.lockstep()->matches() < kSteps / net::kDigestEvery) {
        pumpLink();
        session.pump(netrig::msSince(t0), 1);
        peer.session->pump(netrig::msSince(t0), 0);
    }

    EXPECT_EQ(peer.session->ended(), "");
    ASSERT_EQ(host.steps, kSteps);
    ASSERT_EQ(peer.steps, kSteps);
    EXPECT_EQ(peer.machine.digests, host.machine.digests);
    EXPECT_EQ(host.machine.digests.size(), kSteps / net::kDigestEvery);
    EXPECT_EQ(session.lockstep()->mismatches(), 0u);
    EXPECT_EQ(session.lockstep()->matches(), kSteps / net::kDigestEvery);
    // The round trip of about 200 ms shows in the delay, which stays within its bounds.
    EXPECT_GT(highestDelay, net::kMinInputDelay);
    EXPECT_LE(highestDelay, net::kMaxInputDelay);
    // One packet lost four times running (about once in 160,000) holds everything behind it for
    // over 5 s, and the host passes the player's soldier to the computer: rare, and no fault.
    // Passed at the start would be one.
    if (!host.lines.empty()) {
        EXPECT_EQ(host.lines.front(), "Ann stopped answering; the computer takes over the soldier.");
        EXPECT_GT(stalledAtStep, 10 * net::kStepsPerSecond);
    }
    if (link) {
        EXPECT_GT(link->dropped(), 0u);
        EXPECT_GT(link->passed(), 10 * link->dropped());  // about one in twenty lost
    }
    std::printf(
        "lossy link (%s): %u steps in %.1f s (%.1f steps a second), input delay up to %u steps, "
        "%u steps sent without the player's requests, round trip now %u ms, %zu lines shown\n",
        how, kSteps, taken, kSteps / taken, highestDelay, host.stepsWithoutAll,
        session.transport().roundTrip(1), host.lines.size());
}

TEST_F(NetFaults, LossAndDelayThroughARelayKeepTheBattleInStep) {
    lossyBattle(field, bytes, true, "relay");
}

// Runs this test again inside a network namespace of its own, where the kernel's netem slows and
// thins the loopback device; skipped where user namespaces, `ip`, `tc` or netem are refused.
TEST_F(NetFaults, LossAndDelayUnderNetemKeepTheBattleInStep) {
    const fs::path note = dir / "skip-reason";
    if (const char* inside = std::getenv(kInsideVariable)) {
        auto refuse = [&](const std::string& why) {
            std::ofstream(inside) << why;
            GTEST_SKIP() << why;
        };
        if (std::system("ip link set lo up 2>/dev/null") != 0)
            return refuse("`ip link set lo up` failed inside the namespace");
        if (std::system("tc qdisc add dev lo root netem loss 5% delay 100ms 30ms 2>/dev/null") != 0)
            return refuse("`tc` refused netem on the loopback device (no netem in this kernel?)");
        std::ofstream(inside) << "";
        lossyBattle(field, bytes, false, "netem");
        return;
    }
    if (std::system(
            "command -v unshare >/dev/null && command -v ip >/dev/null && command -v tc >/dev/null") != 0)
        GTEST_SKIP() << "unshare, ip or tc is not installed (scripts/install-deps.sh installs them)";
    std::ofstream(note) << "unshare -rn refused to make a network namespace";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv(kInsideVariable, note.c_str(), 1);
        const int quiet = ::open((dir / "unshare.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (quiet >= 0)
            ::dup2(quiet, STDERR_FILENO);
        char self[4096] = {};
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (n > 0)
            ::execlp("unshare", "unshare", "-rn", self,
                     "--gtest_filter=NetFaults.LossAndDelayUnderNetemKeepTheBattleInStep",
                     static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The battle inside takes about a minute; far longer means it hangs.
    int status = 0;
    const auto until = Clock::now() + std::chrono::minutes(10);
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (Clock::now() > until) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            FAIL() << "the run in the namespace did not end in ten minutes";
        }
        ::usleep(100000);
    }
    std::stringstream why;
    why << std::ifstream(note).rdbuf();
    if (!why.str().empty())
        GTEST_SKIP() << why.str();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run in the namespace failed";
}

// Ends a child process of this test for good (by its id) and reaps it.
void killChild(pid_t child) {
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
}

// A child's run: bounded in time, and over when the test that made it is gone.
bool childGoesOn(Clock::time_point until, pid_t parent) {
    return Clock::now() < until && ::getppid() == parent;
}

TEST_F(NetFaults, APlayerKilledMidBattlePassesHisSoldierToTheComputer) {
    std::string error;
    auto listening = net::Transport::listen(0, 2, "127.0.0.1", error);
    ASSERT_TRUE(listening) << error;
    const std::uint16_t port = listening->port();
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Bob, in a process of his own, plays until he is killed.
        netrig::PeerEnd bob;
        bob.session = netrig::join(port, "Bob", net::Side::Allied, error);
        replay::SharedRandom random;
        if (!bob.session || !joinAndBegin(bob, field, random, [] {}))
            ::_exit(1);
        const auto t0 = Clock::now();
        while (childGoesOn(t0 + std::chrono::minutes(5), parent) && bob.session->ended().empty()) {
            bob.turn(netrig::msSince(t0), random);
            ::usleep(1000);
        }
        ::_exit(0);
    }
    net::HostSession session(std::move(listening), netrig::hostSettings(bytes), 0);
    netrig::PeerEnd ann;
    ann.session = netrig::join(port, "Ann", net::Side::Axis, error);
    ASSERT_TRUE(ann.session) << error;
    replay::SharedRandom random;
    const auto t0 = Clock::now();
    bool readied = false;
    const std::optional<net::Start> start = gatherAndStart(session, 2, random, [&](std::uint32_t now) {
        ann.session->pump(now, 0);
        if (!readied && ann.session->lobby())
            readied = (ann.session->setReady(true), true);
    });
    if (!start)
        killChild(child);
    ASSERT_TRUE(start);
    ASSERT_TRUE(joinAndBegin(ann, field, random, [&] { session.pump(netrig::msSince(t0), 0); }));
    const int bobSeat = 3 - ann.seat;  // whoever came first has seat 1
    ASSERT_EQ(start->players[static_cast<std::size_t>(bobSeat)].name, "Bob");
    netrig::HostEnd host(session);
    ASSERT_TRUE(host.machine.begin(field, *start, random));

    // Ten seconds of battle, Bob killed, twenty more.
    constexpr std::uint32_t kKillAt = 10 * net::kStepsPerSecond, kSteps = 30 * net::kStepsPerSecond;
    host.startedMs = host.waitingSince = netrig::msSince(t0);
    bool killed = false;
    std::uint32_t killedAtMs = 0, lostAtMs = 0;
    const auto deadline = Clock::now() + std::chrono::minutes(6);
    while (Clock::now() < deadline && ann.steps < kSteps && ann.session->ended().empty()) {
        const std::uint32_t now = netrig::msSince(t0);
        const std::uint32_t before = host.steps;
        host.turn(now, kSteps, random);
        ann.turn(now, random);
        if (!killed && host.steps >= kKillAt) {
            killChild(child);
            killed = true;
            killedAtMs = now;
        }
        if (killed && lostAtMs == 0 && !host.lines.empty())
            lostAtMs = now;
        if (host.steps == before)
            ::usleep(1000);
    }
    if (!killed)
        killChild(child);
    // The last digests reach the host.
    const auto drained = Clock::now() + seconds(1);
    while (Clock::now() < drained)
        session.pump(netrig::msSince(t0), 1), ann.session->pump(netrig::msSince(t0), 0);

    ASSERT_TRUE(killed);
    ASSERT_EQ(host.steps, kSteps);
    ASSERT_EQ(ann.steps, kSteps);
    // Bob's seat is the computer's, for the host and for Ann, with the line to show.
    ASSERT_EQ(host.lines.size(), 1u);
    EXPECT_TRUE(host.lines[0] == "Bob stopped answering; the computer takes over the soldier." ||
                host.lines[0] == "Bob left the battle.")
        << host.lines[0];
    EXPECT_EQ(ann.lines, host.lines);
    EXPECT_FALSE(session.lockstep()->human(bobSeat));
    EXPECT_TRUE(session.lockstep()->human(ann.seat));
    EXPECT_EQ(host.lastStep.computerSeats, 1u << bobSeat);
    // Ann and the host fought the same battle to the end.
    EXPECT_EQ(ann.machine.digests, host.machine.digests);
    EXPECT_EQ(host.machine.digests.size(), kSteps / net::kDigestEvery);
    EXPECT_EQ(session.lockstep()->mismatches(), 0u);
    EXPECT_EQ(ann.session->ended(), "");
    std::printf(
        "player killed: his seat passed to the computer %u ms after, %u steps sent without every request\n",
        lostAtMs - killedAtMs, host.stepsWithoutAll);
}

TEST_F(NetFaults, TheHostKilledMidBattleEndsThePlayersSessionWithALine) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The host, in a process of its own, plays until he is killed.
        ::close(fds[0]);
        std::string error;
        auto listening = net::Transport::listen(0, 1, "127.0.0.1", error);
        if (!listening)
            ::_exit(1);
        const std::uint16_t port = listening->port();
        if (::write(fds[1], &port, sizeof port) != sizeof port)
            ::_exit(1);
        ::close(fds[1]);
        net::HostSession session(std::move(listening), netrig::hostSettings(bytes), 0);
        replay::SharedRandom random;
        const std::optional<net::Start> start = gatherAndStart(session, 1, random, [](std::uint32_t) {});
        netrig::HostEnd host(session);
        if (!start || !host.machine.begin(field, *start, random))
            ::_exit(1);
        const auto t0 = Clock::now();
        host.startedMs = host.waitingSince = 0;
        while (childGoesOn(t0 + std::chrono::minutes(5), parent)) {
            host.turn(netrig::msSince(t0), ~0u, random);
            ::usleep(1000);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::uint16_t port = 0;
    pollfd ready{fds[0], POLLIN, 0};
    const bool told = ::poll(&ready, 1, 60000) == 1 && ::read(fds[0], &port, sizeof port) == sizeof port;
    ::close(fds[0]);
    if (!told)
        killChild(child);
    ASSERT_TRUE(told);

    std::string error;
    netrig::PeerEnd ann;
    ann.session = netrig::join(port, "Ann", net::Side::Axis, error);
    if (!ann.session)
        killChild(child);
    ASSERT_TRUE(ann.session) << error;
    replay::SharedRandom random;
    const bool begun = joinAndBegin(ann, field, random, [] {});
    if (!begun)
        killChild(child);
    ASSERT_TRUE(begun);

    // Ten seconds of battle, then the host is killed: Ann's session ends with a line, soon.
    const auto t0 = Clock::now();
    bool killed = false;
    Clock::time_point killedAt;
    const auto deadline = Clock::now() + std::chrono::minutes(5);
    while (Clock::now() < deadline && ann.session->ended().empty()) {
        ann.turn(netrig::msSince(t0), random);
        if (!killed && ann.steps >= 10 * net::kStepsPerSecond) {
            killChild(child);
            killed = true;
            killedAt = Clock::now();
        }
        ::usleep(1000);
    }
    if (!killed)
        killChild(child);
    ASSERT_TRUE(killed);
    const auto noticed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - killedAt);
    EXPECT_EQ(ann.session->ended(), "The host has left the battle.");
    // ENet gives up on a silent peer within ten seconds; thirty leaves room for a loaded machine.
    EXPECT_LT(noticed, seconds(30));
    std::printf("host killed: the player's session ended %lld ms after, after %u steps\n",
                static_cast<long long>(noticed.count()), ann.steps);
}

}  // namespace
