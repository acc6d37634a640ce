#pragma once
// The network screens' own settings, kept in "network.cfg" beside the settings file so that file
// stays exactly as the settings dialog writes it: the player's name, the last address joined and
// the ports. Read only as a regular file of bounded size; a broken file gives the defaults.
#include <cstdint>
#include <string>

namespace app {

inline constexpr const char* kNetworkSettingsFile = "network.cfg";
inline constexpr std::uint16_t kDefaultNetworkPort = 27315;
inline constexpr std::size_t kMaxPlayerName = 24;
inline constexpr std::size_t kMaxAddress = 64;

struct NetworkSettings {
    std::string name = "Player";
    std::string address;                           // the host last joined, without the port
    std::uint16_t port = kDefaultNetworkPort;      // the port joined
    std::uint16_t hostPort = kDefaultNetworkPort;  // the port hosted on
    bool operator==(const NetworkSettings&) const = default;
};

// The settings in `text`; a line that does not read is skipped and named in `problem`.
NetworkSettings parseNetworkSettings(const std::string& text, std::string& problem);
std::string formatNetworkSettings(const NetworkSettings& settings);

// A missing file gives the defaults silently; anything else wrong is named in `problem`.
NetworkSettings readNetworkSettings(const std::string& path, std::string& problem);
bool writeNetworkSettings(const std::string& path, const NetworkSettings& settings);

// A port typed by the player: 1 to 65535, digits only.
bool parsePort(const std::string& text, std::uint16_t& port);

// "ADDRESS" or "ADDRESS:PORT": the address in `address`, and the port, when one follows the last
// ':', in `port` (left as it was otherwise). False when what follows the ':' is no port.
bool splitAddress(const std::string& text, std::string& address, std::uint16_t& port);

}  // namespace app
