// The battle's part of a frame: the simulation step, the camera, the weather and the drawing.
#include "battle/BattleStep.h"
#include "battle/BattleUpdate.h"
#include "shell/GameProgram.h"

namespace shell {

namespace {

// The four keys the battle reads, as a frame's input holds them.
class FrameKeys : public platform::Keyboard {
  public:
    // Holds a reference to the config, so it must not outlive it; in simulate it lives only for
    // one step.
    FrameKeys(std::uint8_t keys, const app::GameConfig& config) : keys_(keys), config_(config) {}
    std::int16_t keyState(int key) const override {
        // Only the key code bound to a held direction reads as down. For example, with kKeyLeft
        // set, only config_.keyLeft reports down, and every other key reads 0.
        const bool down = ((keys_ & replay::kKeyLeft) && key == config_.keyLeft) ||
                          ((keys_ & replay::kKeyRight) && key == config_.keyRight) ||
                          ((keys_ & replay::kKeyDown) && key == config_.keyDown) ||
                          ((keys_ & replay::kKeyUp) && key == config_.keyUp);
        // A down key answers with just the top bit set, 0x8000, and an up key with 0.
        return down ? static_cast<std::int16_t>(0x8000) : 0;
    }

  private:
    std::uint8_t keys_;
    const app::GameConfig& config_;
};

}  // namespace

// Packs the live devices' state into one FrameInput, so the battle part reads only this record.
// The elapsed time and ticks are sampled here, once per frame.
replay::FrameInput GameProgram::readFrameInput() const {
    replay::FrameInput in;
    in.elapsed = timer_.elapsed;
    in.ticks = platform_.clock.ticks();
    in.cursorX = input_.cursorX;
    in.cursorY = input_.cursorY;
    in.moveX = input_.moveX;
    in.moveY = input_.moveY;
    // Through the bindings; a mouse button keeps the mouse's own press edge.
    using input::Action;
    const bool fireHeld = actionHeld(Action::Fire);
    const bool fireClicked =
        input::mouseClicked(controls_[Action::Fire], input_.leftClicked != 0, input_.rightClicked != 0) ||
        actions_.pressed(Action::Fire);
    const bool throwHeld = actionHeld(Action::Throw);
    // Fire fills the two left-button bits and Throw the right-held bit, whatever keys or buttons
    // they are bound to.
    in.buttons = static_cast<std::uint8_t>((fireHeld ? replay::kLeftHeld : 0) |
                                           (fireClicked ? replay::kLeftClicked : 0) |
                                           (throwHeld ? replay::kRightHeld : 0));
    // The four movement actions take the arrow bits, with Crouch as down and Prone as up;
    // classChoiceKeys may add further bits.
    in.keys = static_cast<std::uint8_t>((actionHeld(Action::WalkLeft) ? replay::kKeyLeft : 0) |
                                        (actionHeld(Action::WalkRight) ? replay::kKeyRight : 0) |
                                        (actionHeld(Action::Crouch) ? replay::kKeyDown : 0) |
                                        (actionHeld(Action::Prone) ? replay::kKeyUp : 0) | classChoiceKeys());
    // These flags decide the rest of the frame: kAdvances gates the step in runBattlePart, and
    // kPaused stops the class choice from stepping in moveCamera.
    in.flags = static_cast<std::uint8_t>((battleAdvances() ? replay::kAdvances : 0) |
                                         (menus_.pause.visible ? replay::kPaused : 0) |
                                         (frontEnd_.battleAbandoned ? replay::kAbandoned : 0));
    return in;
}

// The camera and the weather move every frame, so menus and pauses still scroll. Only a frame
// flagged to advance runs the step and adds to the battle time.
void GameProgram::runBattlePart(const replay::FrameInput& in, bool drawn) {
    if (in.flags & replay::kAdvances) {
        simulate(in);
        // battleTime_ grows only on advancing frames, so paused time is left out of it.
        battleTime_ += static_cast<double>(in.elapsed);
    }
    moveCamera(in);
    moveWeather(in);
    if (drawn) {
        drawFrame();
    } else {
        // Unseen, but the battle's layers still sweep what the step flagged, as in every frame.
        graphics_.setDrawsDiscarded(true);
        // The player's soldier may be among those it removes.
        if (battle_.draw(graphics_.device(), static_cast<int>(camera_.x), static_cast<int>(camera_.y),
                         playerSoldier_))
            playerSoldier_ = nullptr;
        graphics_.setDrawsDiscarded(false);
    }
}

void GameProgram::simulate(const replay::FrameInput& frame) {
    const float dt = frame.elapsed;
    battle::BattleScene scene = battle_.scene();
    // Arrivals are taken before the step, so a soldier spawned now can become the player's and
    // take input in this same step.
    const battle::Arrivals arrivals = battle::spawnWaves(scene, dt);
    battle::Soldier* a = arrivals.allied;
    battle::Soldier* b = arrivals.axis;

    const int halfW = config_.width / 2;
    const int halfH = config_.height / 2;
    placeListener();

    // A player soldier is taken only from this step's arrivals of the player's own team, and it
    // gets the chosen class before the battle advances.
    if (!playerSoldier_) {
        if (frontEnd_.team == kTeamAllied && a) {
            playerSoldier_ = a;
            battle::applyClass(*a, classChoice_.selectedClass);
            // The parachute sound's last argument is true for an Allied arrival and false for an
            // Axis one.
            sounds_.parachute.play(a->x, a->y, true);
        } else if (frontEnd_.team == kTeamAxis && b) {
            playerSoldier_ = b;
            battle::applyClass(*b, classChoice_.selectedClass);
            sounds_.parachute.play(b->x, b->y, false);
        }
        // While the player waits for a soldier the cursor is held in the centre.
        input_.cursorX = static_cast<float>(halfW);
        input_.cursorY = static_cast<float>(halfH);
    }

    const FrameKeys keys(frame.keys, config_);
    // Adding the camera offset turns the screen cursor into battlefield coordinates, the point the
    // battle aims at.
    battle::BattleInput in{keys, {}, input_.cursorX + camera_.x, input_.cursorY + camera_.y};
    in.mouse.leftHeld = (frame.buttons & replay::kLeftHeld) != 0;
    in.mouse.leftPressed = (frame.buttons & replay::kLeftClicked) != 0;
    in.mouse.rightHeld = (frame.buttons & replay::kRightHeld) != 0;
    battle::advanceBattle(scene, dt, frame.ticks, playerSoldier_, in);
}

void GameProgram::placeListener() {
    // On the player's soldier, or at the middle of the view while he waits for one.
    if (playerSoldier_)
        soundSystem_.setListener(playerSoldier_->x, -250.0f, playerSoldier_->y);
    else
        soundSystem_.setListener(camera_.x + config_.width / 2, -250.0f, camera_.y + config_.height / 2);
}

// remember() keeps the previous position first, so moveWeather can measure this frame's camera
// shift.
void GameProgram::moveCamera(const replay::FrameInput& frame) {
    camera_.remember();
    const bool up = (frame.keys & replay::kKeyUp) != 0;
    const bool down = (frame.keys & replay::kKeyDown) != 0;
    if (!playerSoldier_) {
        if (menus_.title.visible || menus_.skirmish.visible || replayScreen_.shown() || netScreen_.shown()) {
            // Behind the title, skirmish, replay or network screens, the free camera drifts at a
            // third of the mouse movement; for example, moveX 9 shifts it by 3.
            camera_.x += frame.moveX / 3;
            camera_.y += frame.moveY / 3;
        } else {
            camera_.x += frame.moveX;
            camera_.y += frame.moveY;
            // The class choice steps with up and down only while there is no soldier and the game
            // is not paused; while a soldier is held, holdLatch gets the keys instead.
            if (!(frame.flags & replay::kPaused))
                classChoice_.step(up, down);
        }
    } else {
        classChoice_.holdLatch(up, down);
        followSoldier(camera_, playerSoldier_->x, playerSoldier_->y, input_.cursorX, input_.cursorY,
                      config_.width, config_.height);
    }
    // Clamped last, after either branch, so neither the drift nor the follow can leave the
    // terrain's bounds.
    clampCamera(camera_, config_.width, config_.height, battle_.terrain.maxX);
}

void GameProgram::moveWeather(const replay::FrameInput& frame) {
    // The camera's shift this frame, truncated to whole pixels, is what moves the weather with the
    // view.
    const int dx = static_cast<int>(camera_.x - camera_.previousX);
    const int dy = static_cast<int>(camera_.y - camera_.previousY);
    weather_.update(battle_.settings.weatherType, dx, dy, frame.elapsed, config_.width, config_.height);
}

// The menus, the credits and the replay and network screens show weather even when the player
// turned it off.
bool GameProgram::weatherShown() const {
    return frontEnd_.weatherEnabled || menus_.title.visible || menus_.skirmish.visible ||
           frontEnd_.creditsShown || replayScreen_.shown() || netScreen_.shown();
}

// The first match wins. The cursor is drawn when any screen is shown; otherwise the crosshair,
// offset by (-8, -9), while a soldier is held; otherwise the respawn screen, while both rally
// flags exist and the battle was not abandoned.
void GameProgram::drawPointer() {
    if (menus_.anyShown() || replayScreen_.shown() || netScreen_.shown()) {
        assets_.cursor.draw(input_.cursorX, input_.cursorY, false, kPointerColour);
    } else if (playerSoldier_) {
        assets_.crosshair.draw(input_.cursorX - 8.0f, input_.cursorY - 9.0f, false, kPointerColour);
    } else if (!frontEnd_.battleAbandoned && battle_.allied.rallyFlag && battle_.axis.rallyFlag) {
        drawRespawnScreen(assets_, playerArmy(), classChoice_.selectedClass, frontEnd_.team == kTeamAllied,
                          config_.width, config_.height);
    }
}

void GameProgram::drawFrame() {
    // After a failed reload there is no device: the sprites draw nothing then, and the soldier
    // draw still removes the dead.
    platform::DrawDevice* device = graphics_.device();
    // With no device, filter changes are skipped; the sprites' own draws do nothing in that case.
    auto setFilter = [device](platform::Filter f) {
        if (device)
            device->setFilter(f, f);
    };
    const int W = config_.width;
    const int H = config_.height;
    const int camX = static_cast<int>(camera_.x);
    const int camY = static_cast<int>(camera_.y);
    const platform::Filter configured = graphics_.textureFilter;
    const bool allied = frontEnd_.team == kTeamAllied;

    graphics_.beginFrame(kClearColour);
    render::markLayer(layerMarks_, "clear");
    // The sky scrolls at half the camera's speed.
    assets_.background.drawTiled(-camera_.x / 2, -camera_.y / 2, W, H, battle_.settings.backgroundColour);
    render::markLayer(layerMarks_, "sky");
    battle_.backOverlays.draw(camX, camY);
    render::markLayer(layerMarks_, "back overlays");

    // Weather, player marks and the pointer are each drawn with point filtering, followed at once
    // by a return to the configured filter.
    setFilter(platform::Filter::Point);
    if (device && weatherShown())
        weather_.draw(*device, battle_.settings.weatherType);
    setFilter(configured);
    render::markLayer(layerMarks_, "weather");

    // From the back terrain to the front terrain; the armies' draws remove the dead.
    if (battle_.draw(device, camX, camY, playerSoldier_, layerMarks_))
        playerSoldier_ = nullptr;

    setFilter(platform::Filter::Point);
    if (playerSoldier_) {
        // Smoke is tested at the soldier's x and at its y minus 12, not at its position itself.
        const bool inSmoke = battle_.effects.isInSmoke(playerSoldier_->x, playerSoldier_->y - 12.0f);
        drawPlayerMarker(assets_, *playerSoldier_, camera_.x, camera_.y, inSmoke, allied);
    }
    setFilter(configured);
    // Checked again here because the marker block above cannot clear it; the mortar arc and heat
    // ring need a live soldier.
    if (playerSoldier_) {
        drawMortarArc(assets_, *playerSoldier_, camera_.x, camera_.y, allied);
        drawHeatRing(assets_, *playerSoldier_, input_.cursorX, input_.cursorY);
    }

    render::markLayer(layerMarks_, "player marks");
    menus_.title.draw();
    menus_.skirmish.draw();
    menus_.pause.draw();
    replayScreen_.extras.draw();
    replayScreen_.list.draw();
    netScreen_.panel.draw();
    if (menus_.skirmish.visible)
        mapPreview_.show(device, kMapsFolder, frontEnd_.selectedMapFile,
                         previewBoxBeside(menus_.skirmish, W, H), assets_.flag, assets_.smallFont,
                         configured);
    render::markLayer(layerMarks_, "menus");

    setFilter(platform::Filter::Point);
    drawPointer();
    setFilter(configured);
    render::markLayer(layerMarks_, "pointer");

    // The replay and network screens show only the title texts; otherwise the texts follow the
    // menus and the battle's outcome.
    if (replayScreen_.shown() || netScreen_.shown())
        drawTitleTexts(assets_, W);
    else
        drawScreenTexts(frontEnd_, menus_, outcome(), assets_, W, H);
    // A battle of several players names them.
    if (net_ && net_->seats)
        drawNetTexts();
    // The fade is drawn after everything else, so it covers the whole frame, menus and texts
    // included.
    if (device)
        drawFade(*device, fadeAlpha_, timer_.elapsed, W, H);
    render::markLayer(layerMarks_, "texts and fade");
}

}  // namespace shell
