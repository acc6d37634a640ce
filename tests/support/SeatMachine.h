#pragma once
// One machine of a network battle in a test: its battle (the game's own, headless), its seats and
// its own draws from the generator (machines sharing one process each keep their generator's
// state between their steps), and a scripted player's requests.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Simulation.h"
#include "net/Lockstep.h"
#include "net/Seats.h"
#include "replay/SharedRandom.h"
#include "world/BattlefieldFile.h"

namespace testsupport {

struct SeatMachine {
    battlesim::Simulation sim;
    std::unique_ptr<net::Seats> seats;
    replay::GeneratorState generator{};
    std::vector<std::uint64_t> digests;

    // Loads the battle as every machine of a network battle does: from Start's generator, with
    // the Allied row of the difficulty table.
    // False when the battlefield does not load.
    bool begin(const std::string& path, const net::Start& start, replay::SharedRandom& random,
               battle::Difficulty difficulty = battle::Difficulty::Average) {
        random.restore(start.generator);
        if (sim.loadUnseeded(path, battle::Side::Allied, difficulty) != world::kLoadOk)
            return false;
        generator = random.capture();
        seats = std::make_unique<net::Seats>(start.players);
        seats->raiseCaps(sim.allied(), sim.axis());
        return true;
    }
    // Returns the digest when the step is a digest step.
    std::optional<std::uint64_t> advance(const net::Step& step, replay::SharedRandom& random) {
        random.restore(step.jumps.empty() ? generator : step.jumps.back());
        sim.stepSeats(step, *seats);
        generator = random.capture();
        if (step.step % net::kDigestEvery != net::kDigestEvery - 1)
            return std::nullopt;
        digests.push_back(sim.stateDigest());
        return digests.back();
    }
};

// What a scripted player asks of his soldier: advance and fall back in turns, crouch now and
// then, fire in bursts toward the enemy's side.
inline net::SeatInput scriptedInput(int seat, std::uint32_t step, const SeatMachine& m) {
    net::SeatInput in;
    in.selectedClass = static_cast<std::uint8_t>(seat % 2);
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

}  // namespace testsupport
