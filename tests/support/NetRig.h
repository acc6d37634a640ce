#pragma once
// Network battles over ENet on the loopback address, each machine with the game's own battle
// (the headless runner) and scripted requests: the host's end and a player's end, taking turns
// in one loop or in processes of their own. Used by the fault tests and the traffic benchmark.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Simulation.h"
#include "net/Seats.h"
#include "net/Session.h"
#include "platform/SafeFile.h"
#include "replay/SharedRandom.h"
#include "support/Blocks.h"
#include "support/SeatMachine.h"
#include "world/BattlefieldFile.h"
#include "world/MapObjects.h"
#include "world/Overlays.h"
#include "world/Terrain.h"

namespace netrig {

using Clock = std::chrono::steady_clock;
inline constexpr const char* kGameVersion = "2.1.0";

inline std::uint32_t msSince(Clock::time_point start) {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Flat ground 2400 px wide with three flags, one each and one between; "" when it cannot be
// written.
inline std::string writeField(const std::filesystem::path& dir) {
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
    return world::saveBattlefield(path, terrain, background, foreground, objects, settings) ? path : "";
}

// One machine's battle, its seats and its own draws from the generator.
using Machine = testsupport::SeatMachine;

// How a scripted player moves his mouse: on every step (a point a little way ahead of his
// soldier, following him and sweeping up and down), or aimed anew five times a second at a
// whole pixel and held in between, as a hand on a mouse does more nearly.
enum class Aim { EveryStep, Held };

// A scripted player: advances and falls back in turns, crouches now and then, fires in bursts
// toward the enemy's side.
class Player {
  public:
    explicit Player(Aim aim = Aim::EveryStep) : aim_(aim) {}

    net::SeatInput requests(int seat, std::uint32_t step, const Machine& m) {
        net::SeatInput in;
        in.selectedClass = static_cast<std::uint8_t>(seat % 3 == 2 ? 1 : 0);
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
        const battle::Soldier* s = m.seats->soldier(seat);
        if (aim_ == Aim::EveryStep || step / 10 != aimedFor_) {
            aimedFor_ = step / 10;
            x_ = s ? s->x + (allied ? 300.0f : -300.0f) : 0.0f;
            y_ = s ? s->y - 20.0f - static_cast<float>(step % 50) : 0.0f;
            if (aim_ == Aim::Held) {
                x_ = static_cast<float>(static_cast<int>(x_));
                y_ = static_cast<float>(static_cast<int>(y_));
            }
        }
        in.aimX = x_;
        in.aimY = y_;
        return in;
    }

  private:
    Aim aim_;
    std::uint32_t aimedFor_ = ~0u;
    float x_ = 0.0f, y_ = 0.0f;
};

inline net::HostSettings hostSettings(const std::string& battlefieldBytes) {
    net::HostSettings settings;
    settings.gameVersion = kGameVersion;
    settings.battlefieldName = "Small.bfd";
    settings.battlefield = battlefieldBytes;
    settings.themeDirectory = "Graphics/default";
    settings.hostName = "Host";
    return settings;
}

inline std::unique_ptr<net::PeerSession> join(std::uint16_t port, const std::string& name, net::Side side,
                                              std::string& error) {
    auto t = net::Transport::connect("127.0.0.1", port, error);
    if (!t)
        return nullptr;
    return std::make_unique<net::PeerSession>(std::move(t),
                                              net::Hello{net::kProtocolVersion, kGameVersion, name, side});
}

// The host's end in battle: it sends a step when every request for it is in, or after
// `waitForLateMs` without them; with `paced`, never ahead of the clock (50 a second).
struct HostEnd {
    net::HostSession& session;
    Machine machine;
    Player player;
    bool paced = true;
    std::uint32_t waitForLateMs = 500;
    std::uint32_t startedMs = 0;
    std::uint32_t waitingSince = 0;
    std::uint32_t steps = 0;
    std::uint32_t stepsWithoutAll = 0;
    net::Step lastStep;
    std::vector<std::string> lines;

    explicit HostEnd(net::HostSession& s) : session(s) {}

    void turn(std::uint32_t nowMs, std::uint32_t stepLimit, replay::SharedRandom& random) {
        session.pump(nowMs, 0);
        for (std::string& line : session.takeLines())
            lines.push_back(std::move(line));
        if (steps >= stepLimit || (paced && nowMs - startedMs < steps * net::kStepMs))
            return;
        const bool all = session.inputsReady();
        if (!all && nowMs - waitingSince <= waitForLateMs)
            return;
        stepsWithoutAll += all ? 0 : 1;
        lastStep = session.step(player.requests(0, steps, machine), steps * net::kStepMs, {}, nowMs);
        if (auto d = machine.advance(lastStep, random))
            session.ownDigest({lastStep.step, *d});
        ++steps;
        waitingSince = nowMs;
        session.transport().flush();
    }
};

// A player's end in battle: takes the steps that came, sends his digests and his requests.
struct PeerEnd {
    std::unique_ptr<net::PeerSession> session;
    Machine machine;
    int seat = 1;
    Player player;
    std::uint32_t steps = 0;
    std::vector<std::string> lines;

    void turn(std::uint32_t nowMs, replay::SharedRandom& random) {
        session->pump(nowMs, 0);
        for (std::string& line : session->takeLines())
            lines.push_back(std::move(line));
        while (auto step = session->lockstep().next()) {
            if (auto d = machine.advance(*step, random))
                session->sendDigest({step->step, *d});
            ++steps;
        }
        session->sendInput(player.requests(seat, session->lockstep().inputStep(), machine));
        session->transport().flush();
    }
};

}  // namespace netrig
