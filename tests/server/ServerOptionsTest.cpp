// The server's command line as a table of lines it takes and lines it refuses; the battlefield
// its MAP names; the folder of the game's data it runs in; the names of its replays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "server/Server.h"
#include "server/ServerOptions.h"
#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;
using server::ServerOptions;

// Each row is an argument list and the options it must yield. Rows without a flag pin the
// defaults: port 27315, 2 players, difficulty 1, weather off and the folder "Replays". Flags may
// stand before or after the map, and take their value either as the next argument or after "=".
TEST(ServerOptions, LinesItTakes) {
    const struct {
        std::vector<std::string> args;
        std::string map;
        std::uint16_t port;
        int players;
        std::uint8_t difficulty;
        bool weather;
        std::string replays;
    } cases[] = {
        {{"Monsoon"}, "Monsoon", 27315, 2, 1, false, "Replays"},
        {{"--port", "4000", "Monsoon.bfd"}, "Monsoon.bfd", 4000, 2, 1, false, "Replays"},
        {{"maps/x.bfd", "--players", "8", "--difficulty", "hard", "--weather", "on"},
         "maps/x.bfd",
         27315,
         8,
         2,
         true,
         "Replays"},
        {{"--players=1", "--difficulty=easy", "--weather=off", "--replays", "/srv/kept", "M"},
         "M",
         27315,
         1,
         0,
         false,
         "/srv/kept"},
        {{"--port", "0", "M"}, "M", 0, 2, 1, false, "Replays"},
        {{"--port", "65535", "--port", "5000", "M"}, "M", 5000, 2, 1, false, "Replays"},  // the last one
                                                                                          // counts
    };
    // A fresh ServerOptions for each row, so no value carries over from the row before; success is
    // std::nullopt, with nothing written to either stream.
    for (const auto& c : cases) {
        ServerOptions o;
        std::ostringstream out, err;
        EXPECT_EQ(server::readServerOptions("velmora-server", c.args, o, out, err), std::nullopt)
            << err.str();
        EXPECT_EQ(o.map, c.map);
        EXPECT_EQ(o.port, c.port) << c.map;
        EXPECT_EQ(o.players, c.players) << c.map;
        EXPECT_EQ(o.difficulty, c.difficulty) << c.map;
        EXPECT_EQ(o.weather, c.weather) << c.map;
        EXPECT_EQ(o.replays, c.replays) << c.map;
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(), "");
    }
}

// Each row is an argument list the reader must refuse and the message that must open its error
// output.
TEST(ServerOptions, LinesItRefuses) {
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{}, "no battlefield given (MAP)"},
        {{"--players", "3"}, "no battlefield given (MAP)"},
        {{"M", "--players", "0"}, "bad value '0' for --players (1 to 8)"},
        {{"M", "--players", "9"}, "bad value '9' for --players (1 to 8)"},
        {{"M", "--players", "2x"}, "bad value '2x' for --players (1 to 8)"},
        {{"M", "--port", "65536"}, "bad value '65536' for --port (0 to 65535)"},
        {{"M", "--port", "-1"}, "bad value '-1' for --port (0 to 65535)"},
        {{"M", "--port"}, "missing value after --port"},
        {{"M", "--difficulty", "brutal"}, "bad value 'brutal' for --difficulty (one of easy, average, hard)"},
        {{"M", "--weather", "yes"}, "bad value 'yes' for --weather (one of on, off)"},
        {{"M", "--replays", ""}, "bad value '' for --replays (an empty folder name)"},
        {{"M", "--frobnicate"}, "unknown option '--frobnicate'"},
        {{"M", "N"}, "unexpected argument"},
    };
    // Out-of-range numbers, trailing junk such as "2x", a missing value, an unknown flag and a
    // second positional argument are all refused the same way.
    for (const auto& c : cases) {
        ServerOptions o;
        std::ostringstream out, err;
        // Every refusal returns 2; rfind at position 0 checks that the error begins with the
        // program's name, then the message, and the pointer to --help must follow somewhere after
        // it.
        EXPECT_EQ(server::readServerOptions("velmora-server", c.args, o, out, err), 2) << c.says;
        EXPECT_EQ(err.str().rfind("velmora-server: " + c.says, 0), 0u) << err.str();
        EXPECT_NE(err.str().find("Try 'velmora-server --help'."), std::string::npos);
        EXPECT_EQ(out.str(), "");
    }
}

// Both answers return 0 although no MAP is given, writing to the output stream and not the error
// stream.
TEST(ServerOptions, HelpAndVersionAnswerWithoutAMap) {
    ServerOptions o;
    std::ostringstream out, err;
    ASSERT_EQ(server::readServerOptions("velmora-server", {"--help"}, o, out, err), 0);
    const std::string help = out.str();
    EXPECT_EQ(help.rfind("Usage: velmora-server [--port P] [--players N]", 0), 0u) << help;
    // The help must name every option, the default port and SIGTERM.
    for (const char* item : {"--port P", "--players N", "--difficulty easy|average|hard", "--weather on|off",
                             "--replays DIR", "MAP", "27315", "SIGTERM"})
        EXPECT_NE(help.find(item), std::string::npos) << item;
    EXPECT_EQ(err.str(), "");
    std::ostringstream version;
    ASSERT_EQ(server::readServerOptions("velmora-server", {"--version"}, o, version, err), 0);
    // VELMORA_VERSION is a string macro joined with the literals around it, so the expected line
    // follows the build's own version.
    EXPECT_EQ(version.str(), "velmora-server " VELMORA_VERSION "\n");
}

// A scratch data folder with a Maps folder, and a file outside it, so the test can tell a search
// by name from a path taken as given.
TEST(ServerOptions, TheBattlefieldAMapNames) {
    testsupport::ScratchDirectory scratch("server_options_");
    const fs::path data = scratch.path() / "data";
    fs::create_directories(data / "Maps");
    std::ofstream(data / "Maps" / "Monsoon.bfd") << "x";
    std::ofstream(data / "Maps" / "Plain") << "x";
    fs::create_directories(scratch.path() / "mine");
    std::ofstream(scratch.path() / "mine" / "Own.bfd") << "x";
    // A folder named like a battlefield, so "Folder" matches a name that exists but is not a
    // regular file.
    fs::create_directories(data / "Maps" / "Folder.bfd");
    const struct {
        std::string map;
        std::optional<fs::path> found;
    } cases[] = {
        {"Monsoon", data / "Maps" / "Monsoon.bfd"},
        {"Monsoon.bfd", data / "Maps" / "Monsoon.bfd"},
        {"Plain", data / "Maps" / "Plain"},
        {"mine/Own.bfd", scratch.path() / "mine" / "Own.bfd"},
        {(scratch.path() / "mine" / "Own.bfd").string(), scratch.path() / "mine" / "Own.bfd"},
        {"Own", std::nullopt},           // only the data's Maps are searched by name
        {"mine/Monsoon", std::nullopt},  // a path is taken as it is
        {"Folder", std::nullopt},        // not a file
        {"", std::nullopt},
    };
    // findBattlefield returns the file's path, or std::nullopt when no row's rule finds a file.
    for (const auto& c : cases)
        EXPECT_EQ(server::findBattlefield(c.map, data), c.found) << c.map;
}

// The program sits in prefix/games, so its data is looked for in prefix/share/velmora; a folder
// counts as data once it holds both Graphics and Maps.
TEST(ServerOptions, TheDataFolder) {
    testsupport::ScratchDirectory scratch("server_data_");
    const fs::path here = scratch.path() / "here";
    const fs::path prefix = scratch.path() / "usr";
    fs::create_directories(here);
    fs::create_directories(prefix / "games");
    const fs::path program = prefix / "games" / "velmora-server";
    // Nothing holds the data yet.
    EXPECT_EQ(server::findDataFolder(here, program), std::nullopt);
    fs::create_directories(prefix / "share" / "velmora" / "Graphics");
    fs::create_directories(prefix / "share" / "velmora" / "Maps");
    EXPECT_EQ(server::findDataFolder(here, program), prefix / "share" / "velmora");
    // Started in a folder with the data, it runs there.
    fs::create_directories(here / "Graphics");
    fs::create_directories(here / "Maps");
    // With both folders present, the start folder wins over the one beside the program.
    EXPECT_EQ(server::findDataFolder(here, program), here);
}

// "YYYY-MM-DD_HH-MM-SS_": the stamp the game's list of replays recognises.
bool stamped(const std::string& name) {
    // The stamp is 20 characters long, so a shorter name cannot hold it.
    if (name.size() < 20)
        return false;
    for (std::size_t i = 0; i < 20; ++i) {
        // Positions 4, 7, 13 and 16 must be '-', 10 and 19 must be '_', and "0" stands for any
        // digit: i = 5 wants a digit, i = 10 wants '_'.
        const char want = i == 4 || i == 7 || i == 13 || i == 16 ? '-' : i == 10 || i == 19 ? '_' : '0';
        if (want == '0' ? !(name[i] >= '0' && name[i] <= '9') : name[i] != want)
            return false;
    }
    return true;
}

TEST(ServerOptions, ReplayNamesAreTheGamesShape) {
    // Only the part after the stamp is compared, as the stamp depends on the clock's reading for
    // the given time.
    const std::string name = server::replayFileName(1'797'000'000, "Small Field (v2).bfd");
    EXPECT_TRUE(stamped(name)) << name;
    // Space, '(' and ')' each become '_', and ".bfd" is replaced by ".vmr".
    EXPECT_EQ(name.substr(20), "Small_Field__v2_.vmr");
    const std::string unnamed = server::replayFileName(0, "");
    EXPECT_TRUE(stamped(unnamed)) << unnamed;
    // An empty battlefield name gives "battle" before the extension.
    EXPECT_EQ(unnamed.substr(20), "battle.vmr");
}

}  // namespace
