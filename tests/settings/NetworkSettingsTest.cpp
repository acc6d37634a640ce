/*
 * Tests the network settings text format and its file reader. A formatted value parses back equal,
 * and each unparseable line is skipped with a problem naming its line. Addresses split an optional
 * port at the last colon. Reading falls back to the defaults for a missing, oversized or non-file
 * path.
 */
#include "app/NetworkSettings.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(NetworkSettings, RoundTripAndBadLines) {
    app::NetworkSettings s;
    s.name = "Ann B";
    s.address = "host-a.example";
    s.port = 4000;
    s.hostPort = 65535;
    std::string problem;
    // Port 4000 and host port 65535 round-trip, so 65535 is accepted, while the bad-line table
    // refuses 0 and 65536.
    EXPECT_EQ(app::parseNetworkSettings(app::formatNetworkSettings(s), problem), s);
    EXPECT_EQ(problem, "");

    // Each bad line is skipped: the rest of the file still counts, the default stands for it.
    const struct {
        const char* line;
        const char* problem;
    } bad[] = {
        {"port 0", "line 2 does not read"},
        {"port 65536", "line 2 does not read"},
        {"port 12a", "line 2 does not read"},
        {"host-port", "line 2 does not read"},
        {"name ", "line 2 does not read"},
        {"name a/b", "line 2 does not read"},
        {"name aaaaaaaaaaaaaaaaaaaaaaaaa", "line 2 does not read"},  // 25 characters
        {"address ../x;rm", "line 2 does not read"},
        {"colour red", "line 2 does not read"},
    };
    for (const auto& b : bad) {
        const app::NetworkSettings got =
            app::parseNetworkSettings(std::string("name Bob\n") + b.line + "\naddress 10.0.0.2\n", problem);
        EXPECT_EQ(problem, b.problem) << b.line;
        EXPECT_EQ(got.name, "Bob") << b.line;
        EXPECT_EQ(got.address, "10.0.0.2") << b.line;
        EXPECT_EQ(got.port, app::kDefaultNetworkPort) << b.line;
    }
}

TEST(NetworkSettings, AddressesWithAndWithoutAPort) {
    // The port comes from after the last colon, so "a:b:4000" keeps "a:b" as the address.
    const struct {
        const char* text;
        bool ok;
        const char* address;
        std::uint16_t port;
    } cases[] = {
        {"127.0.0.1", true, "127.0.0.1", 27315},
        {"127.0.0.1:4000", true, "127.0.0.1", 4000},
        {"host-a:65535", true, "host-a", 65535},
        {":4000", true, "", 4000},
        {"host:0", false, "", 27315},
        {"host:", false, "", 27315},
        {"host:12x", false, "", 27315},
        {"a:b:4000", true, "a:b", 4000},
    };
    for (const auto& c : cases) {
        std::string address;
        // A refused text leaves the empty address and this starting port unchanged, and a text
        // with no colon keeps the port as well.
        std::uint16_t port = 27315;
        EXPECT_EQ(app::splitAddress(c.text, address, port), c.ok) << c.text;
        EXPECT_EQ(address, c.address) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
}

TEST(NetworkSettings, Files) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("velmora_netcfg_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string problem;
    // Missing: the defaults, silently.
    EXPECT_EQ(app::readNetworkSettings((dir / "network.cfg").string(), problem), app::NetworkSettings{});
    EXPECT_EQ(problem, "");
    app::NetworkSettings s;
    s.name = "Cid";
    ASSERT_TRUE(app::writeNetworkSettings((dir / "network.cfg").string(), s));
    EXPECT_EQ(app::readNetworkSettings((dir / "network.cfg").string(), problem), s);
    // Too large or a folder: the defaults, with a word.
    std::ofstream((dir / "big.cfg").string()) << std::string(5000, '#');
    EXPECT_EQ(app::readNetworkSettings((dir / "big.cfg").string(), problem), app::NetworkSettings{});
    EXPECT_EQ(problem, "larger than 4096 bytes");
    // A directory gets its own problem text; the settings returned here are not checked.
    app::readNetworkSettings(dir.string(), problem);
    EXPECT_EQ(problem, "not a readable file");
    fs::remove_all(dir);
}

}  // namespace
