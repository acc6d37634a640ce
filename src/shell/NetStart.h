#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace shell {

// How the game was asked to start on the network from its command line.
struct NetStart {
    bool host = false;
    std::string address;     // joining: the host's address, without the port
    std::uint16_t port = 0;  // 0: the remembered one
    std::optional<int> side;
    std::optional<std::string> name;
};

}  // namespace shell
