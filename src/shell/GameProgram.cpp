#include "shell/GameProgram.h"

#include <algorithm>
#include <cstdlib>

#include "battle/Flags.h"

namespace shell {

GameProgram::GameProgram(const GameConfig& config, PlatformServices services)
    : config_(config), platform_(services), graphics_(services.graphics), input_(services.mice) {}

GameProgram::~GameProgram() {
    shutdown();
}

bool GameProgram::start(std::string& error) {
    graphics_.setup(platform_.window, config_.fullscreen, config_.width, config_.height);
    graphics_.textureFilter = static_cast<platform::Filter>(config_.textureFilter);

    // The two display faces come from files in the working directory.
    platform_.graphics.addFontFile(kTitleFontFile);
    platform_.graphics.addFontFile(kTextFontFile);
    fontsRegistered_ = true;

    if (!assets_.loadAllAssets(graphics_, input_, platform_.window)) {
        platform_.graphics.removeFontFile(kTitleFontFile);
        platform_.graphics.removeFontFile(kTextFontFile);
        fontsRegistered_ = false;
        error = "cannot create the drawing device";
        return false;
    }

    // Without a sound device the output is the silent stand-in, so this cannot fail.
    soundSystem_.init(platform_.audio, 20, 0.1f, 300.0f);
    if (config_.music) {
        music_.init(platform_.audio);
        playlist_.load(kPlaylistFile);
    }
    sounds_.loadAll(soundSystem_);

    handOutAssets();
    menus_.build(assets_, config_.width, config_.height);

    timer_.start(20.0f, platform_.clock);

    for (world::OverlayList* list : {&backOverlays_, &frontOverlays_}) {
        list->viewWidth = config_.width;
        list->viewHeight = config_.height;
    }
    terrain_.viewWidth = config_.width;
    terrain_.viewHeight = config_.height;
    objects_.viewWidth = config_.width;
    objects_.viewHeight = config_.height;
    for (battle::Army* army : {&allied_, &axis_}) {
        army->viewWidth = config_.width;
        army->viewHeight = config_.height;
    }
    effects_.viewWidth = config_.width;
    effects_.viewHeight = config_.height;

    input_.setSensitivity(0.75f);
    // All randomness of the game comes from this one generator.
    std::srand(platform_.clock.ticks());
    started_ = true;

    startMenuBattle();
    weather_.init(config_.width, config_.height);
    return true;
}

void GameProgram::handOutAssets() {
    objects_.flagImage = &assets_.flag;
    terrain_.setImages(assets_.theme.textures.data(), assets_.theme.overlays.data());
    backOverlays_.setImages(assets_.theme.overlays.data());
    frontOverlays_.setImages(assets_.theme.overlays.data());

    allied_.setSoldierImages(assets_.alliedSoldiers);
    axis_.setSoldierImages(assets_.axisSoldiers);
    allied_.setProjectileImages(&assets_.bullet, &assets_.bomb, &assets_.shrapnel);
    axis_.setProjectileImages(&assets_.bullet, &assets_.bomb, &assets_.shrapnel);
    allied_.setTeamColour(kAlliedTeamColour);
    axis_.setTeamColour(kAxisTeamColour);
    battle::faceEachOther(allied_, axis_);
    allied_.setSounds(&sounds_);
    axis_.setSounds(&sounds_);
    effects_.setEffectImages(assets_.effects);
    effects_.setExplosionImages(assets_.explosions);
    effects_.textureFilter = config_.textureFilter;
    for (battle::Army* army : {&allied_, &axis_}) {
        army->textureFilter = config_.textureFilter;
        army->keyLeft = config_.keyLeft;
        army->keyRight = config_.keyRight;
        army->keyCrouch = config_.keyDown;
        army->keyProne = config_.keyUp;
    }
}

void GameProgram::run() {
    while (platform_.window.pumpEvents())
        runFrame();
}

void GameProgram::clampCursor() {
    if (input_.cursorX < 0)
        input_.cursorX = 0;
    if (input_.cursorX > config_.width)
        input_.cursorX = static_cast<float>(config_.width);
    if (input_.cursorY < 0)
        input_.cursorY = 0;
    if (input_.cursorY > config_.height)
        input_.cursorY = static_cast<float>(config_.height);
}

void GameProgram::playButton() {
    sounds_.button.play(0.0f, 0.0f, false);
}

void GameProgram::runFrame() {
    platform::DrawDevice* device = graphics_.device();
    if (!device)
        return;
    switch (device->state()) {
        case platform::DeviceState::Lost:
            // Nothing runs while the device is gone, not even the clock.
            return;
        case platform::DeviceState::NeedsReset:
            assets_.releaseAllAssets();
            device->reset(graphics_.buildPresentParameters());
            if (!assets_.loadAllAssets(graphics_, input_, platform_.window))
                platform_.window.requestQuit();
            // The time spent without a device is not played.
            timer_.lastTick = platform_.clock.ticks();
            break;
        case platform::DeviceState::Ok:
            break;
    }

    timer_.update();
    // The music falls silent while another window has the focus and comes back with it.
    const bool focused = platform_.window.focused();
    if (focused != focused_) {
        focused_ = focused;
        music_.setMuted(!focused);
    }
    music_.update();
    input_.poll();
    clampCursor();

    runFrontEnd();
    if (battleAdvances())
        simulate();
    moveCamera();
    moveWeather();
    drawFrame();

    graphics_.endScene();
    graphics_.present();
}

void GameProgram::clearBattle() {
    allied_.clearSoldiers();
    axis_.clearSoldiers();
    allied_.clearBullets();
    axis_.clearBullets();
    allied_.clearBombs();
    axis_.clearBombs();
    allied_.clearShrapnel();
    axis_.clearShrapnel();
    effects_.clearParticles();
    effects_.clearExplosions();
    effects_.clearSmoke();
    playerSoldier_ = nullptr;
}

void GameProgram::loadBattlefieldAndTheme(const std::string& fileName) {
    // The flags are about to be replaced; the armies must not keep pointing at the old ones.
    allied_.forgetFlags();
    axis_.forgetFlags();
    // A file that cannot be opened leaves the previous battlefield; a broken one leaves empty
    // lists. Either way the game runs on.
    world::loadBattlefield(fileName, terrain_, backOverlays_, frontOverlays_, objects_, battlefield_);
    assets_.theme.setDirectory(battlefield_.themeDirectory);
    assets_.loadGraphicsTheme();
}

void GameProgram::startMenuBattle() {
    if (config_.music) {
        music_.stop();
        music_.open(kTitleMusicFile);
        music_.setVolume(0.6f);
        music_.play(true);
    }
    clearBattle();
    const int r = std::rand() % 3;
    loadBattlefieldAndTheme(kMenuBattlefields[r]);
    terrain_.updateMaxX();
    camera_.x = terrain_.maxX / 2 - static_cast<float>(config_.width / 2);
    camera_.y = static_cast<float>(-config_.height);
    menus_.title.visible = true;
    menus_.skirmish.visible = false;
    menus_.pause.visible = false;
    frontEnd_.setSelectedMapFile(maps_.firstMap());
    menus_.showMapName(frontEnd_.selectedMapFile);
    fadeAlpha_ = 255.0f;
}

void GameProgram::startSkirmish() {
    loadBattlefieldAndTheme(std::string("Maps/") + frontEnd_.selectedMapFile);
    terrain_.updateMaxX();
    terrain_.updateMinY();
    const int halfW = config_.width / 2;
    const int halfH = config_.height / 2;
    camera_.x = terrain_.maxX / 2 - static_cast<float>(halfW);
    camera_.y = static_cast<float>(-config_.height);
    // Start above the ground, not inside a hill, but never more than a screen above the terrain's
    // top: on a battlefield reaching far up, a 50 px step no longer changes a float and the climb
    // would never end. The steps are taken in double for the same reason.
    const double top = static_cast<double>(terrain_.minY) - config_.height;
    double y = camera_.y;
    while (y > top && terrain_.findPolygonAt(camera_.x + halfW, static_cast<float>(y) + halfH, true)) {
        y = std::max(y - 50.0, top);
        camera_.y = static_cast<float>(y);
    }
    menus_.skirmish.visible = false;
    input_.leftClicked = 0;

    // Caps, wave intervals and first waves by side and difficulty, no losses, starting flags.
    battle::startBattle(allied_, axis_,
                        frontEnd_.team == kTeamAllied ? battle::Side::Allied : battle::Side::Axis,
                        static_cast<battle::Difficulty>(std::clamp(frontEnd_.difficulty, 0, 2)),
                        objects_.firstFlag(), battlefield_.alliedFlags, battlefield_.axisFlags);
    // The rally flags follow from the flags just claimed, so the pause menu and the end test
    // see this battle's flags from its first frame.
    allied_.updateRallyAndLead(objects_.firstFlag());
    axis_.updateRallyAndLead(objects_.firstFlag());
    frontEnd_.battleAbandoned = false;
    fadeAlpha_ = 255.0f;

    if (config_.music) {
        music_.stop();
        playEntry(playlist_.randomPick());
    }
    playButton();
}

void GameProgram::playEntry(const audio::PlaylistEntry* entry) {
    if (!entry)
        return;
    music_.open(entry->name);
    music_.setVolume(entry->volume);
    music_.play(true);
}

bool GameProgram::battleAdvances() const {
    return !menus_.title.visible && !menus_.skirmish.visible && !menus_.pause.visible &&
           !frontEnd_.battleAbandoned && !frontEnd_.creditsShown;
}

BattleOutcome GameProgram::outcome() const {
    return {allied_.isBeaten(), axis_.isBeaten(), allied_.losses, axis_.losses};
}

void GameProgram::shutdown() {
    if (!started_)
        return;
    started_ = false;
    clearBattle();
    menus_.clear();
    terrain_.clear();
    backOverlays_.clear();
    frontOverlays_.clear();
    allied_.forgetFlags();
    axis_.forgetFlags();
    objects_.clearFlags();
    objects_.clearZones();
    if (fontsRegistered_) {
        platform_.graphics.removeFontFile(kTitleFontFile);
        platform_.graphics.removeFontFile(kTextFontFile);
        fontsRegistered_ = false;
    }
    assets_.releaseAllAssets();
    sounds_.releaseAll();
    soundSystem_.release();
    if (config_.music) {
        music_.stop();
        music_.close();
    }
    input_.release();
    graphics_.release();
}

}  // namespace shell
