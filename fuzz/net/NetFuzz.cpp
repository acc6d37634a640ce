// libFuzzer target: any bytes as a peer's message. Besides running clean under the sanitizers:
// what decodes is exactly what encodes (one spelling per message), and a decoded message handed
// to the host's lockstep as seat 1's, or to a battlefield download, never reaches another seat
// and never grows anything past its bound; a generator state that decodes can be drawn from.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/BattlefieldTransfer.h"
#include "net/Lockstep.h"
#include "net/Messages.h"
#include "net/RateLimit.h"
#include "replay/SharedRandom.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    net::RateLimit limit;
    limit.allow(net::kBattleChannel, size, 0);

    const std::optional<net::Message> message = net::decode(bytes);
    if (!message)
        return 0;
    const std::string again = net::encode(*message);
    if (again != bytes)
        std::abort();
    const std::optional<net::Message> back = net::decode(again);
    if (!back || !(*back == *message))
        std::abort();

    // A battle's start and a step's jumps put their generator states in place on every machine:
    // whatever decodes must be one the generator can run on.
    replay::SharedRandom random;
    if (const auto* start = std::get_if<net::Start>(&*message)) {
        if (!random.restore(start->generator))
            std::abort();
        (void)std::rand();
    }
    if (const auto* step = std::get_if<net::StepChanges>(&*message)) {
        for (const replay::GeneratorState& jump : step->jumps) {
            if (!random.restore(jump))
                std::abort();
            (void)std::rand();
        }
    }

    // Seat 1's requests land in seat 1 only, and only within the steps the host takes.
    if (const auto* input = std::get_if<net::InputFor>(&*message)) {
        net::HostLockstep host(3, 0);
        host.receive(1, *input, 0);
        for (std::uint32_t i = 0; i <= net::kMaxStepsAhead + 1; ++i) {
            const net::Step s = host.nextStep(i, {});
            if (!(s.seats[0] == net::SeatInput{}) || !(s.seats[2] == net::SeatInput{}))
                std::abort();
            if (i >= input->step && i <= net::kMaxStepsAhead && !(s.seats[1] == input->input))
                std::abort();
        }
    }
    if (const auto* lobby = std::get_if<net::Lobby>(&*message)) {
        net::BattlefieldReceiver receiver(lobby->battlefieldBytes, lobby->battlefieldHash);
        if (lobby->battlefieldBytes > replay::kMaxBattlefieldBytes)
            std::abort();
        (void)receiver;
    }
    if (const auto* chunk = std::get_if<net::BattlefieldChunk>(&*message)) {
        net::BattlefieldReceiver receiver(16, 0);
        if (receiver.add(*chunk) && (chunk->offset != 0 || chunk->bytes.size() > 16))
            std::abort();
    }
    // A step lands only as the first of a battle of two seats, and comes out whole: the seats it
    // names changed, the other one asks for nothing.
    if (const auto* step = std::get_if<net::StepChanges>(&*message)) {
        net::PeerLockstep peer;
        peer.setSeats(2);
        if (peer.receive(*step)) {
            const std::optional<net::Step> whole = peer.next();
            if (step->step != 0 || step->changedSeats > 3 || step->computerSeats > 3 || !whole ||
                whole->seats.size() != 2)
                std::abort();
            std::size_t next = 0;
            for (std::size_t i = 0; i < 2; ++i) {
                const net::SeatInput expected =
                    (step->changedSeats & (1u << i)) ? step->changed[next++] : net::SeatInput{};
                if (!(whole->seats[i] == expected))
                    std::abort();
            }
        }
    }
    return 0;
}
