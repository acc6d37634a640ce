// A battle's graphics theme, named by a battlefield that may come from another machine: present,
// missing, or a name that would leave the data folder.
#include <gtest/gtest.h>

#include <fstream>

#include "net/ThemeCheck.h"
#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;

TEST(ThemeCheck, PresentMissingOrOutsideTheDataFolder) {
    testsupport::ScratchDirectory scratch("theme_check_");
    const fs::path data = scratch.path() / "data";
    fs::create_directories(data / "Graphics/default");
    fs::create_directories(data / "Graphics/overlays_only");
    fs::create_directories(data / "Graphics/empty");
    std::ofstream(data / "Graphics/default/texture0.bmp") << "BM";
    std::ofstream(data / "Graphics/overlays_only/ov15.bmp") << "BM";
    std::ofstream(data / "Graphics/plain") << "not a folder";
    // A theme beside the data folder, which ".." would reach.
    fs::create_directories(scratch.path() / "outside");
    std::ofstream(scratch.path() / "outside/texture0.bmp") << "BM";

    const std::string missing = "which this game does not have.";
    const std::string outside = "is not a folder inside the game's data; the battle cannot be shown.";
    const struct {
        std::string theme;
        std::string problem;  // "" or the end of the line
    } cases[] = {
        {"Graphics/default", ""},
        {"Graphics/default/", ""},
        {"Graphics//default", ""},
        {"Graphics/overlays_only", ""},
        {"Graphics/a b", outside},  // a blank: not a name a battlefield can hold
        {"Graphics/empty", missing},
        {"Graphics/plain", missing},
        {"Graphics/town", missing},
        {"Graphics", missing},
        {"..", outside},
        {"../outside", outside},
        {"Graphics/../../outside", outside},
        {"Graphics/..", outside},
        {"/etc", outside},
        {"Graphics\\default", outside},
        {"", outside},
        {std::string("Graphics/default\0x", 18), outside},
        {"Graphics/d\xC3\xA9"
         "fault",
         outside},
        {"Graphics/\x1b[2J", outside},
        {std::string(242, 'a'), missing},  // the longest whose image paths still fit
        {std::string(243, 'a'), outside},
    };
    for (const auto& c : cases) {
        const std::string problem = net::themeProblem(c.theme, data);
        if (c.problem.empty())
            EXPECT_EQ(problem, "") << c.theme;
        else
            EXPECT_TRUE(problem.ends_with(c.problem)) << c.theme << ": " << problem;
    }
    // The lines as the player reads them: the name as it is, or shown safely.
    EXPECT_EQ(net::themeProblem("Graphics/town", data),
              "This battle needs the graphics theme \"Graphics/town\", which this game does not have.");
    EXPECT_EQ(net::themeProblem("Graphics/\x1b[2J", data),
              "This battle's graphics theme \"Graphics/?[2J\" is not a folder inside the game's data; the "
              "battle cannot be shown.");
    EXPECT_EQ(net::themeProblem(std::string(300, 'b'), data).find(std::string(61, 'b')), std::string::npos);
}

}  // namespace
