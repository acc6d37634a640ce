// The SDL controller device through its test feed: SDL's virtual joystick, mapped as a game
// controller, read back as the game sees it, unplugged and plugged in again.
#include "platform/real/SdlGamepad.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using platform::PadAxis;
using platform::PadButton;

TEST(SdlGamepads, FeedsAVirtualControllerThatIsReadUnpluggedAndPluggedAgain) {
    const std::string feed =
        (std::filesystem::temp_directory_path() / ("velmora_pad_feed_" + std::to_string(::getpid())))
            .string();
    std::ofstream out(feed);
    ::setenv("VELMORA_TEST_PAD", feed.c_str(), 1);
    {
        platform::SdlGamepads pads;
        platform::PadState s = pads.poll();
        ASSERT_TRUE(s.connected);
        EXPECT_EQ(s.family, platform::PadFamily::Xbox);
        EXPECT_FALSE(s.button(PadButton::A));
        EXPECT_NEAR(s.axis(PadAxis::RightTrigger), 0.0f, 1e-3f);  // a released trigger reads 0

        out << "button a 1\naxis rightx -1\naxis lefty 0.5\naxis righttrigger 1\nbutton dpup 1\n"
            << std::flush;
        s = pads.poll();
        EXPECT_TRUE(s.button(PadButton::A));
        EXPECT_TRUE(s.button(PadButton::DpadUp));
        EXPECT_FALSE(s.button(PadButton::B));
        EXPECT_NEAR(s.axis(PadAxis::RightX), -1.0f, 1e-3f);
        EXPECT_NEAR(s.axis(PadAxis::LeftY), 0.5f, 1e-3f);
        EXPECT_NEAR(s.axis(PadAxis::RightTrigger), 1.0f, 1e-3f);
        // A line cut in two by the writer is taken once it is whole.
        out << "button a" << std::flush;
        EXPECT_TRUE(pads.poll().button(PadButton::A));
        out << " 0\n" << std::flush;
        EXPECT_FALSE(pads.poll().button(PadButton::A));

        out << "device unplug\n" << std::flush;
        EXPECT_FALSE(pads.poll().connected);
        pads.rumble(0.5f, 100);  // nothing to shake: harmless
        out << "device plug\nbutton b 1\n" << std::flush;
        s = pads.poll();
        EXPECT_TRUE(s.connected);
        EXPECT_TRUE(s.button(PadButton::B));
    }
    ::unsetenv("VELMORA_TEST_PAD");
    std::filesystem::remove(feed);
}

}  // namespace
