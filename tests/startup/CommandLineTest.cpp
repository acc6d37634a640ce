#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

struct Case {
    std::vector<std::string_view> args;
    bool help;
    bool version;
};

TEST(CommandLine, ReadsTheInformationOptionsAndIgnoresEverythingElse) {
    const Case cases[] = {
        {{}, false, false},
        {{"--help"}, true, false},
        {{"-h"}, true, false},
        {{"--version"}, false, true},
        {{"config.cfg", "--version", "--fullscreen"}, false, true},
        {{"--helpme", "-help", "help", "--Version"}, false, false},
        {{"--version", "--help"}, true, true},
    };
    for (const Case& c : cases) {
        const app::CommandLine line = app::parseCommandLine(c.args);
        EXPECT_EQ(line.help, c.help) << testing::PrintToString(c.args);
        EXPECT_EQ(line.version, c.version) << testing::PrintToString(c.args);
    }
    const char* argv[] = {"--help", "--version"};
    // The program name is not an argument, even when it looks like one.
    EXPECT_FALSE(app::parseCommandLine(1, argv).help);
    EXPECT_TRUE(app::parseCommandLine(2, argv).version);
}

TEST(CommandLine, NamesTheProgramAsItWasStarted) {
    EXPECT_EQ(app::programName("/usr/bin/velmora", "game"), "velmora");
    EXPECT_EQ(app::programName("../bin/game", "x"), "game");
    EXPECT_EQ(app::programName("editor", "x"), "editor");
    EXPECT_EQ(app::programName("/usr/bin/", "game"), "game");
    EXPECT_EQ(app::programName(nullptr, "game"), "game");
}

TEST(CommandLine, HelpAndVersionTexts) {
    const std::string help = app::helpText("velmora-editor", "The battlefield editor.");
    EXPECT_EQ(help.rfind("Usage: velmora-editor [--help] [--version]\nThe battlefield editor.\n", 0), 0u)
        << help;
    EXPECT_NE(help.find("~/.local/share/velmora"), std::string::npos);
    EXPECT_EQ(help.back(), '\n');
    EXPECT_EQ(app::versionText("velmora"), "velmora " VELMORA_VERSION "\n");
}

}  // namespace
