// Starting another program: its end, its exit status and what it said on standard error.
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Polls as the editor's frames do, for at most ten seconds.
bool ends(platform::PosixLauncher& launcher) {
    for (int i = 0; i < 1000; ++i) {
        if (!launcher.running())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(PosixLauncher, KeepsTheExitStatusAndTheStartOfStandardError) {
    platform::PosixLauncher launcher;
    ASSERT_TRUE(launcher.start({"/bin/sh", "-c",
                                "echo 'game: cannot read battlefield x: no such file' >&2; "
                                "echo second >&2; exit 1"}));
    ASSERT_TRUE(ends(launcher));
    EXPECT_EQ(launcher.exitStatus(), 1);
    EXPECT_EQ(launcher.errorOutput(), "game: cannot read battlefield x: no such file\nsecond\n");

    // Each start begins afresh; a program killed by a signal has no exit status of its own.
    ASSERT_TRUE(launcher.start({"/bin/sh", "-c", "kill -9 $$"}));
    ASSERT_TRUE(ends(launcher));
    EXPECT_EQ(launcher.exitStatus(), -1);
    EXPECT_EQ(launcher.errorOutput(), "");

    ASSERT_TRUE(launcher.start({"/bin/true"}));
    ASSERT_TRUE(ends(launcher));
    EXPECT_EQ(launcher.exitStatus(), 0);
    EXPECT_FALSE(launcher.start({"/nonexistent/program"}));
}

TEST(PosixLauncher, AChildThatSaysMuchIsNeitherStalledNorKeptWhole) {
    // More than a pipe holds: were it not read as it comes, the child would never end. Spaces
    // and one line end keep what passes on to this test's own output short to look at.
    platform::PosixLauncher launcher;
    ASSERT_TRUE(
        launcher.start({"/bin/sh", "-c", "head -c 70000 /dev/zero | tr '\\0' ' ' >&2; echo >&2; exit 1"}));
    ASSERT_TRUE(ends(launcher));
    EXPECT_EQ(launcher.exitStatus(), 1);
    EXPECT_EQ(launcher.errorOutput(), std::string(platform::PosixLauncher::kKeptErrorBytes, ' '));
}

}  // namespace
