/*
 * Reads and writes the network settings as "key value" lines, with '#' comments, and checks the
 * ports and addresses the player types. readNetworkSettings reads the file with a size bound and
 * hands the text to parseNetworkSettings. writeNetworkSettings replaces the file whole with what
 * formatNetworkSettings produces. Bad lines and unknown keys are skipped, so their fields keep the
 * defaults.
 */
#include "app/NetworkSettings.h"

#include <filesystem>
#include <sstream>

#include "platform/SafeFile.h"

namespace app {

namespace {

// A larger file is refused as TooLarge.
constexpr std::uint64_t kMostBytes = 4096;

// Passes only letters, digits, '.', '-', ':' and, with `spaces`, ' ', so no stored value can carry
// a line break into the written file.
bool plainText(const std::string& s, std::size_t most, bool spaces) {
    if (s.size() > most)
        return false;
    for (char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '-' || c == ':' || (spaces && c == ' ');
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

bool parsePort(const std::string& text, std::uint16_t& port) {
    // Five digits at most keeps `value` far from overflow, and 99999 still fails the range check
    // below. "0" and "00000" fail too.
    if (text.empty() || text.size() > 5)
        return false;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value < 1 || value > 65535)
        return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

bool splitAddress(const std::string& text, std::string& address, std::uint16_t& port) {
    // The last ':' counts, so "host:27315" gives "host" and 27315. With no ':', `colon` is npos
    // and substr(0, npos) keeps the whole text.
    const std::size_t colon = text.rfind(':');
    if (colon != std::string::npos && !parsePort(text.substr(colon + 1), port))
        return false;
    address = text.substr(0, colon);
    return true;
}

NetworkSettings parseNetworkSettings(const std::string& text, std::string& problem) {
    NetworkSettings s;
    problem.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Drops the carriage return that a file saved with CRLF line ends leaves.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        // The key ends at the first space, and everything after that one space is the value,
        // spaces included.
        const std::size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? std::string() : line.substr(space + 1);
        bool ok = true;
        // The comma expression stores the value only after it has passed every check.
        if (key == "name")
            ok = !value.empty() && plainText(value, kMaxPlayerName, true) && (s.name = value, true);
        else if (key == "address")
            ok = plainText(value, kMaxAddress, false) && (s.address = value, true);
        else if (key == "port")
            ok = parsePort(value, s.port);
        else if (key == "host-port")
            ok = parsePort(value, s.hostPort);
        else
            ok = false;
        // Only the first bad line is named, and later ones are still skipped. A repeated key
        // overwrites the earlier value.
        if (!ok && problem.empty())
            problem = "line " + std::to_string(number) + " does not read";
    }
    return s;
}

std::string formatNetworkSettings(const NetworkSettings& s) {
    return "# Velmora's network settings\nname " + s.name + "\naddress " + s.address + "\nport " +
           std::to_string(s.port) + "\nhost-port " + std::to_string(s.hostPort) + "\n";
}

NetworkSettings readNetworkSettings(const std::string& path, std::string& problem) {
    problem.clear();
    std::string text;
    switch (platform::readRegularFile(path, kMostBytes, text)) {
        case platform::ReadResult::Ok:
            return parseNetworkSettings(text, problem);
        case platform::ReadResult::CannotOpen: {
            std::error_code ec;
            // A path with nothing there gives the defaults silently. Anything present that could
            // not be opened is reported, including a dangling link.
            if (std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
                problem = "not a readable file";
            return {};
        }
        case platform::ReadResult::TooLarge:
            problem = "larger than " + std::to_string(kMostBytes) + " bytes";
            return {};
        case platform::ReadResult::ReadError:
            problem = "read error";
            return {};
    }
    return {};
}

bool writeNetworkSettings(const std::string& path, const NetworkSettings& settings) {
    return platform::replaceFile(path, formatNetworkSettings(settings));
}

}  // namespace app
