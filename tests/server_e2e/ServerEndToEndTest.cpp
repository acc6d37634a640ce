// The server as a program, with no display, on the loopback address: two players connect from
// this test, each with the game's own battle, ready up and fight; every machine's digests agree;
// SIGTERM ends the battle for both with the host's message, and the server exits 0 having kept
// a replay that holds the same battle. A player whose battle differs from the server's is let go
// while the other fights on. A battle a side wins at once is announced, kept, and the
// server waits for the next one. Bad command lines, a missing battlefield and a port in use are
// refused with one line.
// Arguments: the server binary, the data folder, the game's version.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Verify.h"
#include "net/Session.h"
#include "platform/SafeFile.h"
#include "replay/ReplayFile.h"
#include "support/FlatField.h"
#include "support/ScratchDirectory.h"
#include "support/SeatMachine.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string gServer, gData, gVersion;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The server as a child in the data folder, its output and errors going to files; stopped with
// SIGKILL at the end of the test if it still runs.
class ServerProcess {
  public:
    ServerProcess(const std::vector<std::string>& arguments, const fs::path& logs)
        : out_(logs / "server.out"), err_(logs / "server.err") {
        std::vector<char*> argv{const_cast<char*>(gServer.c_str())};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0 ||
                ::chdir(gData.c_str()) != 0)
                ::_exit(127);
            ::execv(gServer.c_str(), argv.data());
            ::_exit(127);
        }
    }
    ~ServerProcess() {
        if (pid_ > 0 && !code_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    std::string out() const { return readAll(out_); }
    // The processor time it has used so far, in seconds (user and system).
    double cpuSeconds() const {
        std::istringstream stat(readAll("/proc/" + std::to_string(pid_) + "/stat"));
        std::string field;
        // Fields 14 and 15 count clock ticks; the name (field 2) holds no space here.
        double ticks = 0.0;
        for (int i = 1; i <= 15 && stat >> field; ++i)
            if (i >= 14)
                ticks += std::stod(field);
        return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    std::string err() const { return readAll(err_); }
    void signal(int number) { ::kill(pid_, number); }
    // The exit code (128 + signal when killed), or nothing if it still runs after `limit`.
    std::optional<int> waitForExit(std::chrono::milliseconds limit) {
        const auto until = Clock::now() + limit;
        while (!code_ && Clock::now() < until) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_)
                code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            else
                std::this_thread::sleep_for(20ms);
        }
        return code_;
    }
    // Waits (at most `limit`) for a line of output that starts with `start` and holds `holds`; the
    // rest of the line after `start`, or nothing.
    std::optional<std::string> waitForLine(const std::string& start, const std::string& holds,
                                           std::chrono::milliseconds limit) {
        const auto until = Clock::now() + limit;
        for (bool first = true; first || Clock::now() < until; first = false) {
            std::istringstream lines(out());
            for (std::string line; std::getline(lines, line);)
                if (line.starts_with(start) && line.find(holds) != std::string::npos)
                    return line.substr(start.size());
            if (waitForExit(0ms))
                return std::nullopt;
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }

  private:
    fs::path out_, err_;
    pid_t pid_ = -1;
    std::optional<int> code_;
};

struct Player {
    std::unique_ptr<net::PeerSession> session;
    std::unique_ptr<testsupport::SeatMachine> machine;
    int seat = -1;
};

std::unique_ptr<net::PeerSession> connect(std::uint16_t port, const char* name, net::Side side) {
    std::string error;
    auto transport = net::Transport::connect("127.0.0.1", port, error);
    EXPECT_TRUE(transport) << error;
    if (!transport)
        return nullptr;
    return std::make_unique<net::PeerSession>(std::move(transport),
                                              net::Hello{net::kProtocolVersion, gVersion, name, side});
}

class ServerEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(gVersion.empty()) << "usage: server_e2e <server> <data folder> <version>";
        scratch_ = std::make_unique<testsupport::ScratchDirectory>("server_e2e_");
        // The program needs no display, and must not look for one.
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
    }
    // The game's images are read from the data folder, as the server reads them.
    void inData() { fs::current_path(gData); }
    fs::path dir() const { return scratch_->path(); }

    std::unique_ptr<testsupport::ScratchDirectory> scratch_;
};

// Two players fight on a small battlefield for fifteen seconds of battle; the host is stopped
// with SIGTERM.
TEST_F(ServerEndToEnd, TwoPlayersFightInStepAndTheStoppedServerKeepsTheReplay) {
    const std::string field = (dir() / "Small Field.bfd").string();
    world::BattlefieldSettings settings;
    settings.alliedFlags = 1;
    settings.axisFlags = 1;
    ASSERT_TRUE(testsupport::writeFlatField(field, 2400, 100, 300, settings));
    std::string bytes;
    ASSERT_EQ(platform::readRegularFile(field, replay::kMaxBattlefieldBytes, bytes),
              platform::ReadResult::Ok);
    const fs::path replays = dir() / "Replays";
    ServerProcess server(
        {field, "--port", "0", "--players", "2", "--difficulty", "hard", "--replays", replays.string()},
        dir());
    const auto portText = server.waitForLine(
        "Waiting on UDP port ", " for 2 players: Small Field.bfd, difficulty hard, weather off.", 60s);
    ASSERT_TRUE(portText) << server.out() << server.err();
    const auto port = static_cast<std::uint16_t>(std::stoi(*portText));  // the number the line starts with
    inData();

    const auto t0 = Clock::now();
    auto now = [t0] {
        return static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
    };
    const auto deadline = t0 + 4min;
    // The lobby: Ann first, then Bob; one fetches the battlefield, both ready.
    std::vector<Player> players(2);
    players[0].session = connect(port, "Ann", net::Side::Axis);
    ASSERT_TRUE(players[0].session);
    while (Clock::now() < deadline && !players[0].session->lobby())
        players[0].session->pump(now(), 1);
    players[1].session = connect(port, "Bob", net::Side::Allied);
    ASSERT_TRUE(players[1].session);
    auto pumpAll = [&] {
        for (Player& p : players)
            p.session->pump(now(), 1);
    };
    while (Clock::now() < deadline &&
           !(players[1].session->lobby() && players[1].session->lobby()->players.size() == 2))
        pumpAll();
    ASSERT_TRUE(players[1].session->lobby());
    const net::Lobby& lobby = *players[1].session->lobby();
    EXPECT_EQ(lobby.battlefieldName, "Small Field.bfd");
    EXPECT_EQ(lobby.difficulty, 2);
    EXPECT_EQ(lobby.battlefieldHash, net::battlefieldHash(bytes));
    players[0].session->wantBattlefield();
    while (Clock::now() < deadline && !players[0].session->receiver()->complete())
        pumpAll();
    ASSERT_TRUE(players[0].session->receiver()->complete());
    EXPECT_EQ(players[0].session->receiver()->bytes(), bytes);
    for (Player& p : players)
        p.session->setReady(true);
    while (Clock::now() < deadline && !(players[0].session->started() && players[1].session->started()))
        pumpAll();
    ASSERT_TRUE(players[0].session->started() && players[1].session->started()) << server.out();
    const net::Start start = *players[0].session->started();
    EXPECT_EQ(*players[1].session->started(), start);
    ASSERT_EQ(start.players.size(), 2u);

    replay::SharedRandom random;
    for (Player& p : players) {
        p.seat = p.session->lobby()->yourSeat;
        p.machine = std::make_unique<testsupport::SeatMachine>();
        ASSERT_TRUE(p.machine->begin(field, start, random, battle::Difficulty::Hard));
    }
    // Fifteen seconds of battle at the host's pace.
    constexpr std::size_t kDigests = 15;
    auto fought = [&] {
        return players[0].machine->digests.size() >= kDigests &&
               players[1].machine->digests.size() >= kDigests;
    };
    while (Clock::now() < deadline && !fought() && players[0].session->ended().empty()) {
        for (Player& p : players) {
            p.session->pump(now(), 1);
            while (auto step = p.session->lockstep().next())
                if (auto d = p.machine->advance(*step, random))
                    p.session->sendDigest({step->step, *d});
            p.session->sendInput(
                testsupport::scriptedInput(p.seat, p.session->lockstep().inputStep(), *p.machine));
        }
    }
    ASSERT_TRUE(fought()) << server.out() << "\n" << players[0].session->ended();
    const std::vector<std::uint64_t> digests(players[0].machine->digests.begin(),
                                             players[0].machine->digests.begin() + kDigests);
    EXPECT_EQ(std::vector<std::uint64_t>(players[1].machine->digests.begin(),
                                         players[1].machine->digests.begin() + kDigests),
              digests);
    for (Player& p : players)
        EXPECT_EQ(p.session->ended(), "");  // the host found no digest that differs from its own
    // Soldiers have landed: the digests compare a battle being fought.
    EXPECT_GT(
        players[0].machine->sim.allied().soldiers.size() + players[0].machine->sim.axis().soldiers.size(),
        0u);

    // For the performance notes: what hosting costs the server's machine.
    std::printf(
        "server: %.2f s of processor time for %zu s of lobby and battle (%zu steps received)\n",
        server.cpuSeconds(),
        static_cast<std::size_t>(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - t0).count()),
        players[0].machine->digests.size() * net::kDigestEvery);

    // Stopped: both players hear why, the server exits 0 and names the replay it kept.
    server.signal(SIGTERM);
    while (Clock::now() < deadline &&
           (players[0].session->ended().empty() || players[1].session->ended().empty()))
        pumpAll();
    for (Player& p : players)
        EXPECT_EQ(p.session->ended(), "The host closed the battle.");
    EXPECT_EQ(server.waitForExit(30s), 0) << server.err();
    EXPECT_EQ(server.err(), "");
    const std::string out = server.out();
    EXPECT_NE(out.find("Ann joined (1 of 2, Axis)."), std::string::npos) << out;
    EXPECT_NE(out.find("Bob is ready."), std::string::npos) << out;
    EXPECT_NE(out.find("Battle started on Small Field.bfd: Ann (Axis), Bob (Allied)."), std::string::npos)
        << out;
    EXPECT_NE(out.find(": The host closed the battle.\n"), std::string::npos) << out;
    const auto kept = server.waitForLine("Replay kept at ", "", 0ms);
    ASSERT_TRUE(kept) << out;
    const fs::path replayPath = *kept;
    EXPECT_EQ(replayPath.parent_path(), replays);
    EXPECT_TRUE(replayPath.filename().string().ends_with("_Small_Field.vmr")) << replayPath;

    // The replay is the battle the players fought: their seats, the host's steps, their digests.
    replay::Replay record;
    const replay::ReadResult read = replay::readReplay(replayPath, gVersion, record);
    ASSERT_TRUE(read.ok()) << read.message;
    ASSERT_EQ(record.seats.size(), 2u);
    EXPECT_EQ(record.seats[0].name, "Ann");
    EXPECT_EQ(record.seats[0].side, 1);
    EXPECT_EQ(record.viewSeat, -1);
    EXPECT_EQ(record.summary.outcome, replay::Outcome::Unfinished);
    EXPECT_EQ(record.summary.difficulty, 2);
    EXPECT_EQ(record.header.battlefield, bytes);
    EXPECT_EQ(record.header.generator, start.generator);
    EXPECT_GE(record.steps.size(), kDigests * net::kDigestEvery);
    ASSERT_GE(record.checkpoints.size(), kDigests);
    for (std::size_t i = 0; i < kDigests; ++i)
        EXPECT_EQ(record.checkpoints[i].digest, digests[i]) << "second " << i + 1;
    // Played again from the file alone, the host's steps give the digests the server kept.
    std::ostringstream verifyOut, verifyErr;
    EXPECT_EQ(battlesim::verifyReplay(replayPath.string(), gVersion, false, verifyOut, verifyErr), 0)
        << verifyErr.str();
}

// A battlefield where the Axis side holds no flag: beaten before anyone lands. The player is told
// who won, the replay is kept, and the server takes players for the next battle.
TEST_F(ServerEndToEnd, AWonBattleIsAnnouncedAndTheServerWaitsForTheNext) {
    const std::string field = (dir() / "Lost.bfd").string();
    world::BattlefieldSettings settings;
    settings.alliedFlags = 2;
    settings.axisFlags = 0;
    ASSERT_TRUE(testsupport::writeFlatField(field, 1600, 100, 300, settings));
    const fs::path replays = dir() / "kept";
    ServerProcess server({"--players", "1", "--replays", replays.string(), field, "--port=0"}, dir());
    const auto portText = server.waitForLine("Waiting on UDP port ", " for 1 player: Lost.bfd", 60s);
    ASSERT_TRUE(portText) << server.out() << server.err();
    const auto port = static_cast<std::uint16_t>(std::stoi(*portText));

    const auto t0 = Clock::now();
    auto now = [t0] {
        return static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
    };
    const auto deadline = t0 + 2min;
    auto ann = connect(port, "Ann", net::Side::Allied);
    ASSERT_TRUE(ann);
    bool asked = false;
    while (Clock::now() < deadline && ann->ended().empty()) {
        ann->pump(now(), 1);
        if (ann->lobby() && !asked) {
            ann->setReady(true);
            asked = true;
        }
        if (ann->started())
            ann->sendInput({});
    }
    EXPECT_EQ(ann->ended(), "Allied won");
    ASSERT_TRUE(server.waitForLine("Replay kept at ", "", 30s)) << server.out();
    ASSERT_TRUE(
        server.waitForLine("Waiting on UDP port " + std::to_string(port) + " for the next battle.", "", 30s))
        << server.out();

    // The next battle's lobby: a player gets in.
    auto bob = connect(port, "Bob", net::Side::Axis);
    ASSERT_TRUE(bob);
    while (Clock::now() < deadline && !bob->lobby() && bob->ended().empty())
        bob->pump(now(), 1);
    ASSERT_TRUE(bob->lobby()) << bob->ended();
    EXPECT_EQ(bob->lobby()->players.size(), 1u);
    ASSERT_TRUE(server.waitForLine("Bob joined (1 of 1, Axis).", "", 10s)) << server.out();

    server.signal(SIGINT);
    while (Clock::now() < deadline && bob->ended().empty())
        bob->pump(now(), 1);
    EXPECT_EQ(bob->ended(), "The host closed the battle.");
    EXPECT_EQ(server.waitForExit(30s), 0) << server.err();
    const std::string out = server.out();
    EXPECT_NE(out.find(": Allied won."), std::string::npos) << out;
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(replays))
        kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u) << "a lobby without a battle keeps no replay";
    replay::Replay record;
    ASSERT_TRUE(replay::readReplay(kept[0].string(), gVersion, record).ok());
    EXPECT_EQ(record.summary.outcome, replay::Outcome::AlliedWon);
    EXPECT_EQ(record.seats.size(), 1u);
}

// A player whose digest differs from the server's is the one out of sync: he is told so and let
// go, his soldier passes to the computer, and the other player fights on. A player who leaves on
// purpose is announced so; when no one is left the battle ends and its replay is kept.
TEST_F(ServerEndToEnd, APlayerOutOfSyncIsLetGoAndTheOtherFightsOn) {
    const std::string field = (dir() / "Small.bfd").string();
    world::BattlefieldSettings settings;
    settings.alliedFlags = 1;
    settings.axisFlags = 1;
    ASSERT_TRUE(testsupport::writeFlatField(field, 2400, 100, 300, settings));
    ServerProcess server({field, "--port", "0", "--players", "2", "--replays", (dir() / "R").string()},
                         dir());
    const auto portText = server.waitForLine("Waiting on UDP port ", " for 2 players: Small.bfd", 60s);
    ASSERT_TRUE(portText) << server.out() << server.err();
    const auto port = static_cast<std::uint16_t>(std::stoi(*portText));
    inData();
    const auto t0 = Clock::now();
    auto now = [t0] {
        return static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
    };
    const auto deadline = t0 + 3min;
    Player ann;
    ann.session = connect(port, "Ann", net::Side::Axis);
    auto bob = connect(port, "Bob", net::Side::Allied);
    ASSERT_TRUE(ann.session && bob);
    bool asked = false;
    while (Clock::now() < deadline && !(ann.session->started() && bob->started())) {
        ann.session->pump(now(), 1);
        bob->pump(now(), 1);
        if (!asked && ann.session->lobby() && bob->lobby() && ann.session->lobby()->players.size() == 2) {
            ann.session->setReady(true);
            bob->setReady(true);
            asked = true;
        }
    }
    ASSERT_TRUE(ann.session->started() && bob->started()) << server.out();
    replay::SharedRandom random;
    ann.seat = ann.session->lobby()->yourSeat;
    ann.machine = std::make_unique<testsupport::SeatMachine>();
    ASSERT_TRUE(ann.machine->begin(field, *ann.session->started(), random, battle::Difficulty::Average));

    // Bob has no battle of his own: his digest after the first second cannot be the server's.
    // Ann plays on for five seconds of battle after it.
    std::vector<std::string> annSaw;
    while (Clock::now() < deadline && ann.session->ended().empty() && ann.machine->digests.size() < 6) {
        ann.session->pump(now(), 1);
        while (auto step = ann.session->lockstep().next())
            if (auto d = ann.machine->advance(*step, random))
                ann.session->sendDigest({step->step, *d});
        ann.session->sendInput(
            testsupport::scriptedInput(ann.seat, ann.session->lockstep().inputStep(), *ann.machine));
        for (std::string& line : ann.session->takeLines())
            annSaw.push_back(std::move(line));
        bob->pump(now(), 0);
        while (auto step = bob->lockstep().next())
            if (step->step == net::kDigestEvery - 1)
                bob->sendDigest({step->step, 0x0123456789abcdefULL});
        bob->sendInput({});
    }
    EXPECT_EQ(bob->ended(), "Out of sync at 0:01");
    EXPECT_EQ(ann.session->ended(), "");
    EXPECT_EQ(ann.machine->digests.size(), 6u);
    const std::string line = "Bob is out of sync at 0:01; the computer takes over the soldier.";
    EXPECT_EQ(annSaw, std::vector<std::string>{line});

    // Ann leaves (at once: the server would not wait for her for long): the server says so, and
    // with no one left the battle ends.
    ann.session->leave();
    while (Clock::now() < deadline && ann.session->connected())
        ann.session->pump(now(), 1);
    EXPECT_TRUE(server.waitForLine(line, "", 10s)) << server.out();
    EXPECT_TRUE(server.waitForLine("Ann left the battle.", "", 30s)) << server.out();
    ASSERT_TRUE(server.waitForLine("Replay kept at ", "", 30s)) << server.out();
    EXPECT_NE(server.out().find(": Every player has left.\n"), std::string::npos) << server.out();
    EXPECT_EQ(server.out().find("Out of sync at"), std::string::npos) << server.out();
    server.signal(SIGTERM);
    EXPECT_EQ(server.waitForExit(30s), 0) << server.err();
}

// What the server refuses, each with one line on standard error and no port opened.
TEST_F(ServerEndToEnd, RefusalsAreOneLineWithTheirExitCode) {
    const std::string broken = (dir() / "broken.bfd").string();
    std::ofstream(broken) << "not a battlefield";
    std::string error;
    auto taken = net::Transport::listen(0, 1, "", error);
    ASSERT_TRUE(taken) << error;
    const std::string busy = std::to_string(taken->port());
    const struct {
        std::vector<std::string> arguments;
        int code;
        std::string says;
    } cases[] = {
        {{"Monsoon", "--players", "9"}, 2, "bad value '9' for --players (1 to 8)"},
        {{"--port", "27315"}, 2, "no battlefield given (MAP)"},
        {{"Monsoon", "--frobnicate"}, 2, "unknown option '--frobnicate'"},
        {{"No Such Field"}, 1, "cannot read battlefield No Such Field: no such file"},
        {{broken}, 1, "not a battlefield file, or a damaged one"},
        {{"Monsoon", "--port", busy}, 1, "cannot wait on UDP port " + busy},
    };
    for (const auto& c : cases) {
        ServerProcess server(c.arguments, dir());
        EXPECT_EQ(server.waitForExit(60s), c.code) << c.says;
        const std::string err = server.err();
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(server.out(), "") << c.says;
        const auto lines = std::count(err.begin(), err.end(), '\n');
        EXPECT_EQ(lines, c.code == 2 ? 2 : 1) << err;  // a usage error adds the pointer to --help
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc == 4) {
        gServer = argv[1];
        gData = argv[2];
        gVersion = argv[3];
    }
    return RUN_ALL_TESTS();
}
