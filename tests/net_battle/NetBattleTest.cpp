// A host and two players, each with the game's own battle, over ENet on the loopback address:
// three minutes of battle with scripted requests. Every machine's digest is the same at every
// second, the host finds them equal too, and the host's steps played again alone give the same
// digests. Each machine records the battle as a replay; every replay holds those digests,
// verifies alone, and a copy with one seat's input changed is caught at the next digest.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>

#include "Simulation.h"
#include "Verify.h"
#include "net/BattleRecord.h"
#include "net/Lockstep.h"
#include "net/Seats.h"
#include "net/Session.h"
#include "platform/SafeFile.h"
#include "replay/ReplayFile.h"
#include "replay/SharedRandom.h"
#include "support/Blocks.h"
#include "world/BattlefieldFile.h"
#include "world/MapObjects.h"
#include "world/Overlays.h"
#include "world/Terrain.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::uint32_t msSince(Clock::time_point start) {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// One machine of the battle: its battle, its seats and its own draws from the generator (the
// machines share one process, so each keeps its generator's state between its steps).
// Each machine records its battle as the game does.
struct Machine {
    battlesim::Simulation sim;
    std::unique_ptr<net::Seats> seats;
    replay::GeneratorState generator{};
    std::vector<std::uint64_t> digests;
    net::BattleRecorder recorder;
    std::vector<std::uint8_t> manned;  // per step: the seats with a soldier as it began

    void begin(const std::string& path, const net::Start& start, replay::SharedRandom& random,
               int viewSeat = -1) {
        std::string bytes;
        ASSERT_EQ(platform::readRegularFile(path, replay::kMaxBattlefieldBytes, bytes),
                  platform::ReadResult::Ok);
        recorder.begin(
            {"2.1.0", "Small.bfd", bytes, "Graphics/default", 1, false, start, viewSeat, 1'797'000'000});
        random.restore(start.generator);
        ASSERT_EQ(sim.loadUnseeded(path, battle::Side::Allied, battle::Difficulty::Average), world::kLoadOk);
        generator = random.capture();
        seats = std::make_unique<net::Seats>(start.players);
        seats->raiseCaps(sim.allied(), sim.axis());
    }
    // Returns the digest when the step is a digest step.
    std::optional<std::uint64_t> advance(const net::Step& step, replay::SharedRandom& random) {
        std::uint8_t withSoldier = 0;
        for (int seat = 0; seat < seats->count(); ++seat)
            withSoldier = static_cast<std::uint8_t>(withSoldier | (seats->soldier(seat) ? 1u << seat : 0u));
        manned.push_back(withSoldier);
        EXPECT_TRUE(recorder.step(step)) << "step " << step.step;
        random.restore(step.jumps.empty() ? generator : step.jumps.back());
        sim.stepSeats(step, *seats);
        generator = random.capture();
        if (step.step % net::kDigestEvery != net::kDigestEvery - 1)
            return std::nullopt;
        digests.push_back(sim.stateDigest());
        EXPECT_TRUE(recorder.digest(step.step, digests.back()));
        return digests.back();
    }
    // The battle's end as the game records it: the clock ran as long as the steps.
    replay::Replay finish() {
        recorder.end(replay::Outcome::Unfinished, sim.allied().losses, sim.axis().losses,
                     static_cast<double>(recorder.steps()) * net::kStepElapsed);
        return recorder.take();
    }
};

// What a scripted player asks of his soldier: advance and fall back in turns, crouch now and
// then, fire in bursts toward the enemy's side.
net::SeatInput scripted(int seat, std::uint32_t step, const Machine& m) {
    net::SeatInput in;
    in.selectedClass = static_cast<std::uint8_t>(seat == 2 ? 1 : 0);
    const bool allied = m.seats->side(seat) == net::Side::Allied;
    const std::uint8_t forward = allied ? replay::kKeyRight : replay::kKeyLeft;
    const std::uint8_t back = allied ? replay::kKeyLeft : replay::kKeyRight;
    switch ((step / 120 + static_cast<std::uint32_t>(seat)) % 5) {
        case 0:
        case 1:
            in.keys = forward;
            break;
        case 2:
            in.keys = replay::kKeyDown;
            break;
        case 3:
            in.keys = back;
            break;
        default:
            break;
    }
    if (step % 30 < 6)
        in.buttons = replay::kLeftHeld | (step % 30 == 0 ? replay::kLeftClicked : 0);
    if (const battle::Soldier* s = m.seats->soldier(seat)) {
        in.aimX = s->x + (allied ? 300.0f : -300.0f);
        in.aimY = s->y - 20.0f - static_cast<float>(step % 50);
    }
    return in;
}

struct NetBattle : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        fs::current_path(VELMORA_DATA_DIR);
        dir = fs::temp_directory_path() / ("net_battle_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Flat ground 2400 px wide with three flags, one each and one between.
    std::string writeField() {
        world::Terrain terrain;
        world::OverlayList background, foreground;
        world::MapObjects objects;
        battle::testing::addBlock(terrain, 0, -100, 2400, 0);
        for (float x : {300.0f, 1200.0f, 2100.0f})
            objects.addFlag(x, -100);
        world::BattlefieldSettings settings;
        settings.alliedFlags = 1;
        settings.axisFlags = 1;
        const std::string path = (dir / "Small.bfd").string();
        EXPECT_TRUE(world::saveBattlefield(path, terrain, background, foreground, objects, settings));
        return path;
    }
};

TEST_F(NetBattle, AHostAndTwoPlayersStayInStepForThreeMinutes) {
    const std::string path = writeField();
    std::string bytes;
    ASSERT_EQ(platform::readRegularFile(path, replay::kMaxBattlefieldBytes, bytes), platform::ReadResult::Ok);
    replay::SharedRandom random;
    const auto t0 = Clock::now();
    const auto deadline = t0 + std::chrono::minutes(12);

    std::string error;
    auto listening = net::Transport::listen(0, 4, "127.0.0.1", error);
    ASSERT_TRUE(listening) << error;
    const std::uint16_t port = listening->port();
    net::HostSettings settings;
    settings.gameVersion = "2.1.0";
    settings.battlefieldName = "Small.bfd";
    settings.battlefield = bytes;
    settings.themeDirectory = "Graphics/default";
    settings.hostName = "Host";
    net::HostSession host(std::move(listening), settings, 0);
    std::vector<std::unique_ptr<net::PeerSession>> peers;
    const std::pair<const char*, net::Side> joining[] = {{"Ann", net::Side::Axis},
                                                         {"Bob", net::Side::Allied}};
    for (const auto& [name, side] : joining) {
        auto t = net::Transport::connect("127.0.0.1", port, error);
        ASSERT_TRUE(t) << error;
        peers.push_back(std::make_unique<net::PeerSession>(
            std::move(t), net::Hello{net::kProtocolVersion, "2.1.0", name, side}));
    }
    auto pumpAll = [&] {
        const std::uint32_t now = msSince(t0);
        host.pump(now, 1);
        for (auto& p : peers)
            p->pump(now, 0);
    };

    // The lobby: both join, one asks for the battlefield, both say they are ready.
    while (Clock::now() < deadline &&
           !(peers[0]->lobby() && peers[1]->lobby() && peers[1]->lobby()->players.size() == 3))
        pumpAll();
    ASSERT_EQ(host.players().size(), 3u);
    EXPECT_EQ(host.players()[1].name, "Ann");
    EXPECT_EQ(host.players()[1].side, net::Side::Axis);
    EXPECT_EQ(peers[1]->lobby()->yourSeat, 2);
    peers[0]->wantBattlefield();
    for (auto& p : peers)
        p->setReady(true);
    while (Clock::now() < deadline && !(host.peersReady() && peers[0]->receiver()->complete()))
        pumpAll();
    ASSERT_TRUE(host.peersReady());
    ASSERT_TRUE(peers[0]->receiver()->complete());
    EXPECT_EQ(peers[0]->receiver()->bytes(), bytes);

    random.seed(20261214);
    const net::Start start = host.start(random.capture());
    while (Clock::now() < deadline && !(peers[0]->started() && peers[1]->started()))
        pumpAll();
    ASSERT_TRUE(peers[0]->started() && peers[1]->started());
    EXPECT_EQ(*peers[0]->started(), start);

    // The host plays seat 0, the players seats 1 and 2.
    std::vector<std::unique_ptr<Machine>> machines;
    for (int i = 0; i < 3; ++i) {
        machines.push_back(std::make_unique<Machine>());
        machines.back()->begin(path, start, random, i);
    }

    // The battle: three minutes at 50 steps a second. The host waits a little for late requests,
    // then goes on without them.
    constexpr std::uint32_t kSteps = 3 * 60 * net::kStepsPerSecond;
    std::vector<net::Step> sent;
    std::vector<bool> seatHadSoldier(3, false);
    std::uint32_t waitingSince = msSince(t0);
    int stepsWithoutAll = 0;
    replay::GeneratorState musicJump{};
    musicJump.fill(0x3C);
    musicJump[0] = 5 * 4 + 3, musicJump[1] = musicJump[2] = musicJump[3] = 0;  // kind and rear position
    while (Clock::now() < deadline &&
           machines[1]->digests.size() + machines[2]->digests.size() < 2 * kSteps / 50) {
        const std::uint32_t now = msSince(t0);
        host.pump(now, 0);
        if (sent.size() < kSteps && (host.inputsReady() || now - waitingSince > 500)) {
            stepsWithoutAll += host.inputsReady() ? 0 : 1;
            const std::uint32_t n = static_cast<std::uint32_t>(sent.size());
            // A new music track at the first minute: a draw outside the battle.
            std::vector<replay::GeneratorState> jumps;
            if (n == 3000)
                jumps.push_back(musicJump);
            sent.push_back(host.step(scripted(0, n, *machines[0]), 734'000 + n * net::kStepMs, jumps, now));
            if (auto d = machines[0]->advance(sent.back(), random))
                host.ownDigest({n, *d});
            waitingSince = now;
        }
        for (std::size_t p = 0; p < peers.size(); ++p) {
            net::PeerSession& peer = *peers[p];
            Machine& m = *machines[p + 1];
            peer.pump(now, 0);
            while (auto step = peer.lockstep().next()) {
                if (auto d = m.advance(*step, random))
                    peer.sendDigest({step->step, *d});
            }
            const int seat = static_cast<int>(p) + 1;
            peer.sendInput(scripted(seat, peer.lockstep().inputStep(), m));
        }
        for (int seat = 0; seat < 3; ++seat)
            seatHadSoldier[static_cast<std::size_t>(seat)] = seatHadSoldier[static_cast<std::size_t>(seat)] ||
                                                             machines[0]->seats->soldier(seat) != nullptr;
    }
    // The last digests reach the host.
    const auto drained = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < drained && host.lockstep()->matches() < 2 * kSteps / 50)
        pumpAll();

    ASSERT_EQ(sent.size(), kSteps);
    ASSERT_EQ(machines[0]->digests.size(), kSteps / 50);
    EXPECT_EQ(machines[1]->digests, machines[0]->digests);
    EXPECT_EQ(machines[2]->digests, machines[0]->digests);
    EXPECT_EQ(host.lockstep()->mismatches(), 0u);
    for (auto& p : peers)
        EXPECT_EQ(p->ended(), "");
    EXPECT_EQ(host.lockstep()->matches(), 2 * kSteps / 50);
    EXPECT_EQ(std::count(seatHadSoldier.begin(), seatHadSoldier.end(), true), 3);
    // The battle did something: soldiers fell.
    EXPECT_GT(machines[0]->sim.allied().losses + machines[0]->sim.axis().losses, 0);

    // The host's steps alone, played again, give the same battle.
    Machine again;
    again.begin(path, start, random);
    for (const net::Step& s : sent)
        again.advance(s, random);
    EXPECT_EQ(again.digests, machines[0]->digests);

    // Every machine's replay: written, read back whole, holding the digests all three computed,
    // and played again alone to the same digests.
    std::vector<std::string> files;
    for (int i = 0; i < 3; ++i) {
        const replay::Replay record = machines[static_cast<std::size_t>(i)]->finish();
        const std::string file = (dir / ("machine" + std::to_string(i) + ".vrp")).string();
        ASSERT_TRUE(replay::writeReplay(file, record, error)) << error;
        replay::Replay back;
        const replay::ReadResult read = replay::readReplay(file, "2.1.0", back);
        ASSERT_TRUE(read.ok()) << read.message;
        EXPECT_EQ(back, record);
        EXPECT_EQ(back.viewSeat, i);
        EXPECT_EQ(back.summary.seats, 3);
        EXPECT_EQ(back.summary.side, i == 1 ? 1 : 0);
        ASSERT_EQ(back.steps.size(), kSteps);
        EXPECT_EQ(back.steps[3000].ticks, 734'000u + 3000u * net::kStepMs);
        ASSERT_EQ(back.jumps.size(), 1u);
        EXPECT_EQ(back.jumps[0].frame, 3000u);
        std::vector<std::uint64_t> held;
        for (const replay::Checkpoint& c : back.checkpoints) {
            EXPECT_EQ(c.frame % net::kDigestEvery, net::kDigestEvery - 1);
            held.push_back(c.digest);
        }
        EXPECT_EQ(held, machines[0]->digests) << "machine " << i;
        EXPECT_EQ(held, machines[1]->digests) << "machine " << i;
        EXPECT_EQ(held, machines[2]->digests) << "machine " << i;
        std::ostringstream out, err;
        EXPECT_EQ(battlesim::verifyReplay(file, "2.1.0", false, out, err), 0) << err.str();
        EXPECT_NE(out.str().find("seats=3 view_seat=" + std::to_string(i)), std::string::npos) << out.str();
        EXPECT_NE(out.str().find("checkpoints=180"), std::string::npos) << out.str();
        std::printf("replay of machine %d: %zu bytes\n", i, static_cast<std::size_t>(fs::file_size(file)));
        files.push_back(file);
    }

    // A copy of a player's replay with his soldier sent the other way for ten steps (one minute
    // and a half in, while he had one): the battle parts at once, and the next digest says so.
    replay::Replay changed;
    ASSERT_TRUE(replay::readReplay(files[1], "2.1.0", changed).ok());
    std::uint32_t at = 4500;
    while (at + 10 < kSteps &&
           !((machines[0]->manned[at] & 2) && changed.steps[at].inputs[1].keys == replay::kKeyLeft))
        ++at;
    ASSERT_LT(at + 10, kSteps);
    for (std::uint32_t n = at; n < at + 10; ++n)
        changed.steps[n].inputs[1].keys = replay::kKeyRight;
    const std::string changedFile = (dir / "changed.vrp").string();
    ASSERT_TRUE(replay::writeReplay(changedFile, changed, error)) << error;
    const std::uint32_t caught = at / net::kDigestEvery * net::kDigestEvery + net::kDigestEvery - 1;
    std::ostringstream out, err;
    EXPECT_EQ(battlesim::verifyReplay(changedFile, "2.1.0", false, out, err), 1);
    EXPECT_NE(err.str().find("at step " + std::to_string(caught) + " (" + net::battleClock(caught) + ")"),
              std::string::npos)
        << "changed at step " << at << ": " << err.str();

    // For the replay format's notes: ten minutes of eight seats, each playing one of these
    // seats' requests from its own point of the battle.
    replay::Replay eight = changed;
    replay::Replay original;
    ASSERT_TRUE(replay::readReplay(files[0], "2.1.0", original).ok());
    eight.seats.resize(8, {"Seat", 0});
    eight.summary.seats = 8;
    eight.steps.clear();
    eight.checkpoints.clear();
    for (std::uint32_t n = 0; n < 10 * 60 * net::kStepsPerSecond; ++n) {
        replay::SeatStep st = original.steps[n % kSteps];
        st.inputs.resize(8);
        for (std::uint32_t seat = 0; seat < 8; ++seat)
            st.inputs[seat] = original.steps[(n + seat * 977) % kSteps].inputs[seat % 3];
        eight.steps.push_back(st);
        if (n % net::kDigestEvery == net::kDigestEvery - 1)
            eight.checkpoints.push_back({n, n + 1.0, 0x9E3779B97F4A7C15ull * n});
    }
    const std::string eightBytes = replay::encodeReplay(eight);
    ASSERT_FALSE(eightBytes.empty());
    std::printf("ten minutes of eight seats: %zu bytes\n", eightBytes.size());
    // Traffic, as ENet counts it (UDP payloads), for the performance notes.
    std::printf(
        "network battle: %u steps in %u ms, %d steps without every request; bytes sent: host %llu, "
        "players %llu and %llu\n",
        kSteps, msSince(t0), stepsWithoutAll, static_cast<unsigned long long>(host.transport().bytesSent()),
        static_cast<unsigned long long>(peers[0]->transport().bytesSent()),
        static_cast<unsigned long long>(peers[1]->transport().bytesSent()));
}

}  // namespace
