#pragma once
// The server's command line, read as a pure function of its arguments, and the battlefield its
// MAP names.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "net/Messages.h"

namespace server {

struct ServerOptions {
    std::string map;  // a battlefield in the data's Maps folder ("Monsoon" or "Monsoon.bfd"), or a path
    std::uint16_t port = net::kDefaultPort;  // 0: any free port (the one taken is printed)
    int players = 2;                         // the battle starts when this many are in and ready
    std::uint8_t difficulty = 1;             // 0 Easy, 1 Average, 2 Hard
    bool weather = false;
    std::string replays = "Replays";  // the folder the battles' replays are kept in
};

// Reads the arguments after the program's name: nothing when the server should go on, else its
// exit status (--help and --version answered on `out` with 0, a refusal on `err` with 2).
std::optional<int> readServerOptions(const std::string& program, const std::vector<std::string>& args,
                                     ServerOptions& options, std::ostream& out, std::ostream& err);

// The battlefield file MAP names: a file by that path, else one in `dataDir`/Maps by that name,
// with or without ".bfd". Nothing when there is none.
std::optional<std::filesystem::path> findBattlefield(const std::string& map,
                                                     const std::filesystem::path& dataDir);

}  // namespace server
