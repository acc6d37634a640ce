/*
 * Drives render::GraphicsDevice against a recording system and device to check what it asks for
 * and what it does to the device. setup stores the window, the fullscreen flag and the size.
 * create builds present parameters from them and asks the system for a device. The frame calls
 * then work on that device only while one exists. The shared RecordingSystem exposes the last
 * request and result through lastParams and lastDevice, and its desktopAvailable and
 * createSucceeds flags make creation fail on demand.
 */
#include "render/GraphicsDevice.h"

#include <gtest/gtest.h>

#include "platform/testing/RecordingDevice.h"

namespace {

using platform::BufferFormat;
using platform::Filter;
using platform::testing::FakeWindow;
using platform::testing::RecordingDevice;
using platform::testing::RecordingSystem;

// Each test gets a fresh system, window and GraphicsDevice. graphics is declared after system, so
// it is built after the system it refers to.
class GraphicsDeviceTest : public ::testing::Test {
  protected:
    RecordingSystem system;
    FakeWindow window;
    render::GraphicsDevice graphics{system};
};

TEST_F(GraphicsDeviceTest, WindowedFollowsTheClientAreaWithTheDesktopFormatAndConfiguredViewport) {
    graphics.setup(window, false, 800, 600);
    // setup alone creates nothing; a device exists only after create.
    EXPECT_EQ(graphics.device(), nullptr);
    ASSERT_TRUE(graphics.create());
    ASSERT_NE(graphics.device(), nullptr);
    EXPECT_EQ(graphics.device(), system.lastDevice);
    EXPECT_TRUE(system.lastParams.windowed);
    // Windowed creation asks for a 0 by 0 back buffer in the desktop format, not the configured
    // 800 by 600.
    EXPECT_EQ(system.lastParams.backBufferWidth, 0);
    EXPECT_EQ(system.lastParams.backBufferHeight, 0);
    EXPECT_EQ(system.lastParams.format, BufferFormat::Desktop);
    // The desktop is 1920x1080; the viewport still has the configured size.
    const int* vp = system.lastDevice->viewport;
    EXPECT_EQ(vp[0], 0);
    EXPECT_EQ(vp[1], 0);
    EXPECT_EQ(vp[2], 800);
    EXPECT_EQ(vp[3], 600);
}

TEST_F(GraphicsDeviceTest, FullscreenAsksFor565AtTheConfiguredSizeWithoutQueryingTheDesktop) {
    system.desktopAvailable = false;  // a query would fail creation
    graphics.setup(window, true, 1024, 768);
    // Fullscreen takes its size and the 565 format from setup, so creation succeeds even though a
    // desktop query would fail.
    ASSERT_TRUE(graphics.create());
    EXPECT_FALSE(system.lastParams.windowed);
    EXPECT_EQ(system.lastParams.backBufferWidth, 1024);
    EXPECT_EQ(system.lastParams.backBufferHeight, 768);
    EXPECT_EQ(system.lastParams.format, BufferFormat::R5G6B5);
    EXPECT_EQ(system.lastDevice->viewport[2], 1024);
    EXPECT_EQ(system.lastDevice->viewport[3], 768);
}

TEST_F(GraphicsDeviceTest, CreateFailures) {
    // Windowed without a desktop mode: false before any device is asked for.
    system.desktopAvailable = false;
    graphics.setup(window, false, 800, 600);
    // Creation fails before any device is requested: lastDevice stays null and lastResult reports
    // the failure.
    EXPECT_FALSE(graphics.create());
    EXPECT_FALSE(graphics.lastResult());
    EXPECT_EQ(system.lastDevice, nullptr);
    EXPECT_EQ(graphics.device(), nullptr);

    // The system refuses the device.
    system.desktopAvailable = true;
    system.createSucceeds = false;
    EXPECT_FALSE(graphics.create());
    EXPECT_FALSE(graphics.lastResult());
    EXPECT_EQ(graphics.device(), nullptr);

    // No window yet.
    system.createSucceeds = true;
    // A GraphicsDevice that never went through setup has no window and cannot create.
    render::GraphicsDevice fresh{system};
    EXPECT_FALSE(fresh.create());
    EXPECT_EQ(fresh.device(), nullptr);
}

TEST_F(GraphicsDeviceTest, PresentParametersForAResetMatchCreation) {
    for (bool fullscreen : {false, true}) {
        graphics.setup(window, fullscreen, 640, 480);
        ASSERT_TRUE(graphics.create());
        // For both modes, buildPresentParameters must repeat the four fields creation used.
        // release between rounds empties device(), so the next create starts again from setup.
        const platform::PresentParameters p = graphics.buildPresentParameters();
        EXPECT_EQ(p.windowed, system.lastParams.windowed);
        EXPECT_EQ(p.backBufferWidth, system.lastParams.backBufferWidth);
        EXPECT_EQ(p.backBufferHeight, system.lastParams.backBufferHeight);
        EXPECT_EQ(p.format, system.lastParams.format);
        graphics.release();
    }
}

TEST_F(GraphicsDeviceTest, CreatingAgainKeepsTheDeviceAndReappliesTheViewport) {
    graphics.setup(window, false, 800, 600);
    ASSERT_TRUE(graphics.create());
    platform::DrawDevice* first = graphics.device();
    // Spoils the viewport so the second create can be seen to set it again.
    system.lastDevice->setViewport(0, 0, 1, 1);
    // A second create returns the same device pointer but reapplies the 800 by 600 viewport.
    ASSERT_TRUE(graphics.create());
    EXPECT_EQ(graphics.device(), first);
    EXPECT_EQ(system.lastDevice->viewport[2], 800);
    EXPECT_EQ(system.lastDevice->viewport[3], 600);
}

TEST_F(GraphicsDeviceTest, ReleaseIsSafeBeforeCreateAndTwice) {
    // release is allowed before create and twice in a row, and device() is null after each call.
    graphics.release();
    graphics.setup(window, false, 800, 600);
    ASSERT_TRUE(graphics.create());
    graphics.release();
    EXPECT_EQ(graphics.device(), nullptr);
    graphics.release();
    EXPECT_EQ(graphics.device(), nullptr);
    // Frame calls without a device do nothing.
    graphics.beginFrame(0xFFFFFFFF);
    graphics.endScene();
    EXPECT_FALSE(graphics.present());
}

TEST_F(GraphicsDeviceTest, BeginFrameSetsTheFixedStateThenBeginsTheScene) {
    graphics.setup(window, false, 800, 600);
    ASSERT_TRUE(graphics.create());
    RecordingDevice& dev = *system.lastDevice;
    for (Filter filter : {Filter::Point, Filter::Linear}) {
        dev.clearLog();
        // Resets the recorded state and sets mirror addressing, so the test sees which states
        // beginFrame writes and which it leaves.
        dev.current = {};
        dev.current.addressU = dev.current.addressV = platform::AddressMode::Mirror;
        graphics.textureFilter = filter;
        // beginFrame clears to the given colour, turns on source-alpha blending, sets both filters
        // from textureFilter, then begins the scene. The event log checks that order.
        graphics.beginFrame(0xFF123456);
        EXPECT_EQ(dev.lastClear, 0xFF123456u);
        EXPECT_TRUE(dev.current.alphaBlend);
        EXPECT_EQ(dev.current.src, platform::BlendFactor::SrcAlpha);
        EXPECT_EQ(dev.current.dst, platform::BlendFactor::InvSrcAlpha);
        EXPECT_EQ(dev.current.magFilter, filter);
        EXPECT_EQ(dev.current.minFilter, filter);
        // Address modes are not touched by the frame start: a menu's mirroring stays.
        EXPECT_EQ(dev.current.addressU, platform::AddressMode::Mirror);
        EXPECT_EQ(dev.current.addressV, platform::AddressMode::Mirror);
        graphics.endScene();
        EXPECT_TRUE(graphics.present());
        EXPECT_EQ(dev.events, (std::vector<std::string>{"clear", "begin", "end", "present"}));
    }
    // A device reported lost makes present return false.
    dev.nextState = platform::DeviceState::Lost;
    EXPECT_FALSE(graphics.present());
}

}  // namespace
