/*
 * Turns the server's arguments into ServerOptions and finds the battlefield file that MAP names.
 * readServerOptions resets the options to their defaults and registers each option with
 * app::CommandLine as a callback that writes one field. It then lets the line read the arguments,
 * hands back any exit status unchanged, and refuses a run that names no MAP. Number options all go
 * through readNumber, so range checks and refusal reasons share one form. findBattlefield tries
 * the argument as a path first, then as a bare name in the data's Maps folder.
 */
#include "server/ServerOptions.h"

#include <charconv>
#include <system_error>

#include "app/CommandLine.h"

namespace server {

namespace fs = std::filesystem;

namespace {

// A whole decimal number within [low, high].
bool readNumber(const std::string& text, long low, long high, long& value, std::string& why) {
    // The whole text must be consumed, so "80x" or an empty string fails. On any failure `why`
    // gets the range, e.g. "0 to 65535", and `value` is left as it was.
    long n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < low || n > high) {
        why = std::to_string(low) + " to " + std::to_string(high);
        return false;
    }
    value = n;
    return true;
}

}  // namespace

std::optional<int> readServerOptions(const std::string& program, const std::vector<std::string>& args,
                                     ServerOptions& options, std::ostream& out, std::ostream& err) {
    // Reset first, so values from an earlier call never survive into this read; unset options keep
    // the struct's own defaults.
    options = {};
    app::CommandLine line(program, "Hosts a Velmora battle of several players, with no display.");
    line.usageForms(
        {"[--port P] [--players N] [--difficulty easy|average|hard] [--weather on|off] "
         "[--replays DIR] MAP",
         "--help | --version"});
    line.describe(
        "Waits on a UDP port for players; when N are in and all are ready, the battle\n"
        "starts. The computer takes the soldiers of players who leave or stop\n"
        "answering. When a side is beaten the players are told who won, the battle's\n"
        "replay is kept, and the server waits for the next battle. SIGINT or SIGTERM\n"
        "ends the battle for everyone, keeps its replay and stops the server.\n"
        "MAP is a battlefield of the game's Maps folder (\"Monsoon\" or \"Monsoon.bfd\")\n"
        "or the path of a battlefield file. Open or forward the UDP port for players\n"
        "from the internet.");
    line.operand("MAP", "the battlefield to fight on", options.map);
    line.option("--port", "P",
                "the UDP port to wait on (" + std::to_string(net::kDefaultPort) + "; 0: any free one)",
                [&options](const std::string& value, std::string& why) {
                    long n = 0;
                    if (!readNumber(value, 0, 65535, n, why))
                        return false;
                    // The cast cannot wrap: readNumber has already held n within 0..65535.
                    options.port = static_cast<std::uint16_t>(n);
                    return true;
                });
    line.option("--players", "N", "start when N players are in and ready, 1 to 8 (2)",
                [&options](const std::string& value, std::string& why) {
                    long n = 0;
                    if (!readNumber(value, 1, net::kMaxPlayers, n, why))
                        return false;
                    // readNumber bounds n to 1..net::kMaxPlayers, so the int cast is exact.
                    options.players = static_cast<int>(n);
                    return true;
                });
    line.choice("--difficulty", {"easy", "average", "hard"}, "the battle's difficulty (average)",
                [&options](std::size_t i) { options.difficulty = static_cast<std::uint8_t>(i); });
    line.choice("--weather", {"on", "off"}, "the battlefield's rain or snow for the players (off)",
                [&options](std::size_t i) { options.weather = i == 0; });
    line.option("--replays", "DIR", "keep the battles' replays in DIR (Replays)",
                [&options](const std::string& value, std::string& why) {
                    if (value.empty()) {
                        why = "an empty folder name";
                        return false;
                    }
                    options.replays = value;
                    return true;
                });
    // A status here means --help, --version or a refusal was already answered; it is returned as
    // the exit status.
    if (const std::optional<int> status = line.read(args, out, err))
        return status;
    // MAP is checked only after the line was read, so --help and --version work without one.
    if (options.map.empty())
        return line.refuse("no battlefield given (MAP)", err);
    return std::nullopt;
}

std::optional<fs::path> findBattlefield(const std::string& map, const fs::path& dataDir) {
    if (map.empty())
        return std::nullopt;
    std::error_code ec;
    const fs::path given(map);
    // Passing ec makes a path that cannot be examined count as not found instead of throwing.
    if (fs::is_regular_file(given, ec))
        return fs::absolute(given, ec);
    // A bare name only: "Maps/../x" and the like are paths, and they were not found.
    if (given.has_parent_path())
        return std::nullopt;
    // The name as given is tried before the one with ".bfd" added, so "Monsoon.bfd" is found on
    // the first try and "Monsoon" on the second, both as Maps/Monsoon.bfd.
    for (const std::string& name : {map, map + ".bfd"}) {
        const fs::path candidate = dataDir / "Maps" / name;
        if (fs::is_regular_file(candidate, ec))
            return fs::absolute(candidate, ec);
    }
    return std::nullopt;
}

}  // namespace server
