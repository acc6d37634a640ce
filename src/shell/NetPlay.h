#pragma once
// The game's side of a network battle: the session (hosting or joining), the battlefield it is
// fought on, the seats, this machine's own generator state for the battle, and the lines shown on
// screen. The game owns one while it hosts, joins or fights over the network.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/BattleRecord.h"
#include "net/Seats.h"
#include "net/Session.h"
#include "replay/Stream.h"
#include "shell/NetStart.h"

namespace shell {

struct NetPlay {
    // One of the two, for as long as the game is on the network.
    std::unique_ptr<net::HostSession> host;
    std::unique_ptr<net::PeerSession> peer;

    std::string where;            // "address:port" joined, or "port N" hosted
    std::string battlefieldName;  // as the host names it
    std::string battlefield;      // the battlefield's bytes, once this game has them
    std::string problem;          // why this game cannot take part (a missing theme)
    bool searched = false;        // this game's own battlefields were looked through
    bool found = false;           // `battlefield` holds the lobby's battlefield
    bool checked = false;         // the battlefield's theme was looked for
    std::uint8_t difficulty = 1;
    bool weather = false;
    bool autoReady = false;  // started from the command line: ready once the battlefield is here
    bool readySent = false;
    bool ready = false;

    // The battle.
    bool inBattle = false;
    std::vector<net::LobbyPlayer> players;
    std::unique_ptr<net::Seats> seats;
    int mySeat = 0;
    replay::GeneratorState generator{};  // the battle's draws, kept apart from the music's and weather's
    std::uint32_t stepsDone = 0;
    std::uint32_t dueMs = 0;       // the host: battle time owed to the players
    std::uint32_t lastMs = 0;      // the clock at the last frame
    std::uint32_t lastStepMs = 0;  // a player: the clock when the host's last step was played
    bool hostQuiet = false;        // a player: no step from the host for a while
    std::string stopped;           // why the battle stopped for this machine (host left, out of sync)
    net::BattleRecorder recorder;  // the battle as this machine fought it, kept as a replay

    struct Line {
        std::string text;
        float left = 0.0f;  // time units still shown
    };
    std::vector<Line> lines;
    float namesShown = 0.0f;  // time units the players' names still show at the start
};

}  // namespace shell
