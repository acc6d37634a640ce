// The editor's start-up and frame: camera, cursor clamps, Shift, panning, panel capture, arrow
// keys, log aging, hover rules, device reset and shut-down.
#include "EditorRig.h"

namespace editor_test {
namespace {

TEST(EditorStart, ViewPanelAndLogStartAsSet) {
    Rig rig(800, 600);
    EXPECT_FLOAT_EQ(rig.state().cameraX, -32.0f);
    EXPECT_FLOAT_EQ(rig.state().cameraY, 32.0f - 600.0f);
    EXPECT_EQ(rig.logLines()[0], "Velmora Map Editor 1.0");
    EXPECT_EQ(rig.logLines()[1], editor::kMakersNotice);
    auto& p = rig.panel();
    EXPECT_EQ(p.menu.page, editor::kPageVertices);
    EXPECT_FLOAT_EQ(p.menu.x, 800 - 170);
    EXPECT_TRUE(p.tabs[0]->switchedOn);
    for (auto* on : {p.viewVertices, p.viewRendered, p.viewWireframe, p.viewBackOverlays, p.viewFrontOverlays,
                     p.viewObjects, p.viewConsole})
        EXPECT_TRUE(on->switchedOn) << on->label;
    EXPECT_FALSE(p.viewBackground->switchedOn);
    EXPECT_FLOAT_EQ(rig.input().sensitivity, 2.0f);
    // The map's lists cull with the screen size.
    EXPECT_EQ(rig.map().terrain.viewWidth, 800);
    EXPECT_EQ(rig.map().foreground.viewHeight, 600);
}

TEST(EditorStart, NoDrawingDeviceIsAnError) {
    ScratchDirectory scratch;
    FakeWindow window;
    RecordingSystem graphics;
    graphics.createSucceeds = false;
    ScriptedMouseSystem mice;
    ScriptedKeyboard keyboard;
    SettableClock clock;
    app::GameConfig config;
    config.fullscreen = false;
    editor::EditorProgram program(config, {window, graphics, mice, keyboard, clock});
    std::string error;
    EXPECT_FALSE(program.start(error));
    EXPECT_FALSE(error.empty());
}

TEST(EditorFrame, CursorStaysInThePlayableArea) {
    Rig rig(800, 600);
    // World (0, 0) is at screen (32, 568): moving far left and down stops on the area's edges.
    rig.input().cursorX = 100;
    rig.input().cursorY = 100;
    rig.mouse(-200, 400);
    rig.frame();
    EXPECT_FLOAT_EQ(rig.input().cursorX, 32.0f);
    EXPECT_FLOAT_EQ(rig.input().cursorY, 568.0f);
    EXPECT_FLOAT_EQ(rig.state().cameraX, -32.0f);  // the camera stays

    // Scrolled far left, world x = 0 lies right of the screen: the cursor is held there.
    rig.state().cameraX = -2000;
    rig.mouse(0, 0);
    rig.frame();
    EXPECT_FLOAT_EQ(rig.input().cursorX, 2000.0f);
}

TEST(EditorFrame, ShiftHalvesTheCursorButNotThePanning) {
    Rig rig(800, 600);
    rig.input().cursorX = 300;
    rig.input().cursorY = 300;
    rig.keyboard.press(vk::Shift);
    rig.mouse(10, 6);  // 20 x 12 pixels at sensitivity 2
    rig.frame();
    EXPECT_FLOAT_EQ(rig.input().cursorX, 310.0f);
    EXPECT_FLOAT_EQ(rig.input().cursorY, 306.0f);

    // Right-dragging with Shift: the view moves by the whole movement, the cursor drifts back
    // by half of it.
    const float camX = rig.state().cameraX;
    rig.mouse(10, 0, false, true);
    rig.frame();
    EXPECT_FLOAT_EQ(rig.state().cameraX, camX + 20.0f);
    EXPECT_FLOAT_EQ(rig.input().cursorX, 300.0f);
}

TEST(EditorFrame, RightDragPansExceptOverThePanel) {
    Rig rig(800, 600);
    rig.input().cursorX = 300;
    rig.input().cursorY = 300;
    rig.mouse(-5, -7, false, true);
    rig.frame();
    EXPECT_FLOAT_EQ(rig.state().cameraX, -32.0f - 10.0f);
    EXPECT_FLOAT_EQ(rig.state().cameraY, 32.0f - 600.0f - 14.0f);
    EXPECT_FLOAT_EQ(rig.input().cursorX, 300.0f);
    EXPECT_FLOAT_EQ(rig.input().cursorY, 300.0f);
    EXPECT_TRUE(rig.state().mapInteraction);

    // Over the panel: no panning, the map sees no interaction and no click.
    rig.input().cursorX = rig.panel().menu.x + 75;
    rig.input().cursorY = rig.panel().menu.y + 240;
    const float camX = rig.state().cameraX;
    rig.mouse(0, 0, true, true);
    rig.frame();
    EXPECT_FLOAT_EQ(rig.state().cameraX, camX);
    EXPECT_FALSE(rig.state().mapInteraction);
    EXPECT_EQ(rig.input().leftClicked, 0);
    EXPECT_EQ(rig.map().terrain.vertexCount(), 0);
}

TEST(EditorFrame, ArrowKeysScrollTenPixelsPerTimeUnit) {
    Rig rig(800, 600);
    rig.frame();
    const float x0 = rig.state().cameraX, y0 = rig.state().cameraY;
    rig.keyboard.press(vk::Right);
    rig.keyboard.press(vk::Up);
    rig.frame(30);  // 1.5 time units
    EXPECT_FLOAT_EQ(rig.state().cameraX, x0 + 15.0f);
    EXPECT_FLOAT_EQ(rig.state().cameraY, y0 - 15.0f);
    rig.frame(0);  // two frames in one millisecond: nothing moves
    EXPECT_FLOAT_EQ(rig.state().cameraX, x0 + 15.0f);
    rig.keyboard.releaseAll();
    rig.keyboard.press(vk::Left);
    rig.keyboard.press(vk::Down);
    rig.frame(20);
    EXPECT_FLOAT_EQ(rig.state().cameraX, x0 + 5.0f);
    EXPECT_FLOAT_EQ(rig.state().cameraY, y0 - 5.0f);
}

TEST(EditorFrame, LogAgesOneLinePerSecondAfterTheLastMessage) {
    Rig rig(800, 600);
    // The two start-up lines stay two seconds (the timer starts at -50).
    for (int i = 0; i < 99; ++i)
        rig.frame(20);
    EXPECT_EQ(rig.logLines()[0], "Velmora Map Editor 1.0");
    rig.frame(40);  // 101 units
    EXPECT_EQ(rig.logLines()[0], editor::kMakersNotice);
    rig.frame(1000);
    EXPECT_EQ(rig.logLines()[0], "");

    // Six messages at once: the first is dropped to make room, the other five leave one per
    // second from one second after the last.
    for (int i = 0; i < 6; ++i)
        rig.ed().report("m" + std::to_string(i));
    EXPECT_EQ(rig.logLines(), (std::vector<std::string>{"m1", "m2", "m3", "m4", "m5"}));
    rig.frame(1000);  // 50 units: not above 50 yet
    EXPECT_EQ(rig.logLines()[0], "m1");
    rig.frame(20);
    EXPECT_EQ(rig.logLines()[0], "m2");
    rig.frame(1000);
    EXPECT_EQ(rig.logLines()[0], "m3");

    // A stall of a whole day empties the log and leaves the timer in range.
    rig.frame(86400000);
    EXPECT_EQ(rig.logLines()[0], "");
    EXPECT_LE(rig.state().logTimer, 50.0f);
}

TEST(EditorFrame, HoverTakesTheLastMatchAndAZoneHidesAFlag) {
    Rig rig(800, 600);
    auto& map = rig.map();
    auto* a = map.terrain.addVertex(100, -100);
    auto* b = map.terrain.addVertex(104, -100);  // later in the list, both within 10 px
    map.objects.addFlag(300, -50);
    auto* zone = map.objects.addZone(300, -50);
    rig.input().cursorX = 102 - rig.state().cameraX;
    rig.input().cursorY = -100 - rig.state().cameraY;
    rig.frame();
    EXPECT_EQ(rig.state().hoverVertex, b);
    EXPECT_NE(rig.state().hoverVertex, a);

    rig.input().cursorX = 300 - rig.state().cameraX;
    rig.input().cursorY = -60 - rig.state().cameraY;
    rig.frame();
    EXPECT_EQ(rig.state().hoverZone, zone);
    EXPECT_EQ(rig.state().hoverFlag, nullptr);
}

TEST(EditorFrame, DeviceResetReloadsEverythingAndLostSkipsTheFrame) {
    Rig rig(800, 600);
    rig.frame();
    rig.device().nextState = platform::DeviceState::Lost;
    const float logTimer = rig.state().logTimer;
    rig.frame();
    EXPECT_TRUE(rig.device().draws.empty());
    EXPECT_FLOAT_EQ(rig.state().logTimer, logTimer);  // nothing ran, not even the clock

    rig.device().nextState = platform::DeviceState::NeedsReset;
    rig.clock.now += 5000;  // time without a device is not counted
    rig.frame();
    EXPECT_EQ(rig.device().resets, 1);
    EXPECT_FLOAT_EQ(rig.state().logTimer, logTimer);
    EXPECT_FALSE(rig.drawsOf("Graphics/cursor.bmp").empty());
}

TEST(EditorFrame, ExitEndsTheProgramWithoutSaving) {
    Rig rig(800, 600);
    rig.tab(Rig::kFile);
    rig.clickItem(rig.panel().exit);
    EXPECT_TRUE(rig.window.quit);
    EXPECT_FALSE(std::filesystem::exists(".bfd"));
}

}  // namespace
}  // namespace editor_test
