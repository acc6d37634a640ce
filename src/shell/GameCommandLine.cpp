/*
 * Builds and reads the game's command line, then sorts what was read into a single way to start: a
 * direct battle, a replay, or a network battle to host or join. gameCommandLine registers each
 * option with a callback that writes into the given GameOptions while the line is read.
 * readGameCommandLine resets the options, reads the arguments, refuses combinations that cannot go
 * together and moves the network fields into a NetStart. battlefieldProblem runs the battlefield
 * reader on a file into throwaway objects and, when it fails, asks the file system and the C
 * library for a reason to show.
 */
#include "shell/GameCommandLine.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/NetworkSettings.h"
#include "net/Messages.h"
#include "world/BattlefieldFile.h"
#include "world/MapObjects.h"
#include "world/Overlays.h"
#include "world/Terrain.h"

namespace shell {

app::CommandLine gameCommandLine(std::string program, GameOptions& into) {
    app::CommandLine line(std::move(program), "Velmora, a side-view infantry battle game.");
    line.describe(app::kWorkingFolderHelp);
    // --side and --difficulty shape the battle --battlefield starts; alone they do nothing.
    auto battle = [&into]() -> DirectBattle& {
        if (!into.direct)
            into.direct.emplace();
        return *into.direct;
    };
    line.option("--battlefield", "FILE", "start straight into a battle on FILE; the game ends with it",
                [battle](const std::string& value, std::string& why) {
                    if (value.empty()) {
                        why = "an empty file name";
                        return false;
                    }
                    battle().file = value;
                    return true;
                });
    line.choice("--side", {"allied", "axis"}, "the side the player takes (allied)",
                [battle](std::size_t i) { battle().team = i == 0 ? kTeamAllied : kTeamAxis; });
    line.choice(
        "--difficulty", {"easy", "average", "hard"}, "the battle's difficulty (average)",
        [battle](std::size_t i) {
            // The index follows the listed order: 0 easy, 1 average, anything else hard.
            battle().difficulty = i == 0 ? kDifficultyEasy : i == 1 ? kDifficultyAverage : kDifficultyHard;
        });
    line.flag("--host", "host a network battle: open the host's lobby", into.host);
    line.option("--join", "ADDRESS[:PORT]", "join the network battle at ADDRESS, ready to fight",
                [&into](const std::string& value, std::string& why) {
                    std::string address;
                    // Refused when the split fails, or when the address left over is empty or
                    // longer than kMaxAddress characters.
                    if (!app::splitAddress(value, address, into.port)) {
                        why = "the port after ':' is not a number from 1 to 65535";
                        return false;
                    }
                    if (address.empty() || address.size() > app::kMaxAddress) {
                        why = "not an address";
                        return false;
                    }
                    into.join = address;
                    return true;
                });
    line.option("--port", "PORT", "the UDP port to host on or join (27315)",
                [&into](const std::string& value, std::string& why) {
                    if (!app::parsePort(value, into.port)) {
                        why = "not a number from 1 to 65535";
                        return false;
                    }
                    return true;
                });
    line.option("--name", "NAME", "the player's name in a network battle",
                [&into](const std::string& value, std::string& why) {
                    // The length test is made on the name as given, while the value stored is
                    // net::cleanName's result.
                    const std::string clean = net::cleanName(value);
                    if (value.empty() || value.size() > app::kMaxPlayerName) {
                        why = "a name of 1 to 24 characters is wanted";
                        return false;
                    }
                    into.name = clean;
                    return true;
                });
    line.option("--replay", "FILE", "watch a recorded battle; the game ends with it",
                [&into](const std::string& value, std::string& why) {
                    if (value.empty()) {
                        why = "an empty file name";
                        return false;
                    }
                    into.replay = value;
                    return true;
                });
    return line;
}

std::optional<int> readGameCommandLine(const std::string& program, const std::vector<std::string>& args,
                                       GameOptions& options, std::ostream& out, std::ostream& err) {
    // Options are reset first so that nothing from an earlier read carries over; the callbacks
    // write into `options` through references, and it outlives `line`.
    options = {};
    app::CommandLine line = gameCommandLine(program, options);
    // A status comes back for --help, --version or a refused option, and it becomes the exit
    // status.
    if (const std::optional<int> status = line.read(args, out, err))
        return status;
    // Tested with given() rather than options.direct, because --side alone also creates direct.
    if (options.replay && line.given("--battlefield"))
        return line.refuse("--replay and --battlefield cannot be used together", err);
    const bool joining = line.given("--join");
    if (options.host && joining)
        return line.refuse("--host and --join cannot be used together", err);
    if (options.host || joining) {
        if (line.given("--battlefield") || options.replay)
            return line.refuse(std::string(options.host ? "--host" : "--join") +
                                   " cannot be used with --battlefield or --replay",
                               err);
        if (line.given("--difficulty"))
            return line.refuse("--difficulty goes with --battlefield; a host chooses it on the Host screen",
                               err);
        NetStart start;
        start.host = options.host;
        start.address = options.join;
        start.port = options.port;
        start.name = options.name;
        // direct exists whenever --side was given, because the --side callback created it.
        if (line.given("--side") && options.direct)
            start.side = options.direct->team;
        // Dropped so that a network start never opens a direct battle as well.
        options.direct.reset();
        options.network = start;
        return std::nullopt;
    }
    if (line.given("--port") || line.given("--name"))
        return line.refuse("--port and --name go with --host or --join", err);
    // Without --battlefield there is no battle for --side and --difficulty to shape.
    if (!line.given("--battlefield"))
        options.direct.reset();
    return std::nullopt;
}

std::string battlefieldProblem(const std::string& file) {
    world::Terrain terrain;
    world::OverlayList background, foreground;
    world::MapObjects objects;
    world::BattlefieldSettings settings;
    const int loaded = world::loadBattlefield(file, terrain, background, foreground, objects, settings);
    if (loaded == world::kLoadOk)
        return {};
    if (loaded == world::kLoadBroken)
        return "not a battlefield file, or a damaged one";
    // The reader says only that it could not; find out why for the message.
    std::error_code error;
    // The error_code form reports failure through `error` instead of throwing.
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return "no such file";
    if (status.type() == std::filesystem::file_type::directory)
        return "a folder, not a file";
    if (!error && status.type() != std::filesystem::file_type::regular)
        return "not a regular file";
    // errno is cleared first so that a value left over from earlier calls is not reported as this
    // file's cause.
    errno = 0;
    std::ifstream probe(file, std::ios::binary);
    if (!probe && errno != 0) {
        std::string reason = std::strerror(errno);
        // Lower-cases the first letter so the system text reads within a sentence, e.g. "No such
        // file or directory" becomes "no such file or directory".
        reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
        return reason;
    }
    // Reached when the stream opened after all, or when the failure set no errno.
    return "it cannot be read";
}

}  // namespace shell
