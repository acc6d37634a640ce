#pragma once
// The game's command line: a battle straight away (DirectBattle.h) or a replay to watch, and the
// check of a battlefield file made before the window opens.
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "shell/DirectBattle.h"
#include "shell/NetStart.h"

namespace shell {

struct GameOptions {
    std::optional<DirectBattle> direct;  // --battlefield FILE [--side ...] [--difficulty ...]
    std::optional<std::string> replay;   // --replay FILE
    std::optional<NetStart> network;     // --host [--port P] or --join ADDRESS[:PORT] [--side] [--name]
    // Read before they are given to the battle or the network.
    bool host = false;
    std::string join;
    std::uint16_t port = 0;
    std::optional<std::string> name;
};

// The game's options, read into `into` (which must outlive the command line's read()).
app::CommandLine gameCommandLine(std::string program, GameOptions& into);

// Reads the game's command line: nothing when the game should go on, else its exit status
// (--help and --version answered on `out`, a refusal on `err`).
std::optional<int> readGameCommandLine(const std::string& program, const std::vector<std::string>& args,
                                       GameOptions& options, std::ostream& out, std::ostream& err);

// Why the game's battlefield reader refuses `file` ("no such file", "not a battlefield file"...),
// or empty when it reads it.
std::string battlefieldProblem(const std::string& file);

}  // namespace shell
