/*
 * Brings the game up, runs it one frame at a time and takes it down again. start sets up graphics,
 * fonts, assets, sound and music, equips the battle, builds the screens, starts the timer and
 * seeds the shared generator, then picks what comes first: a direct battle or the menu battle,
 * plus any network start or replay. runFrame checks the drawing device, advances clock, music and
 * input, then runs either the replay being watched or the front end with a network or recorded
 * battle, and presents. shutdown, also called by the destructor, takes down what start brought up,
 * guarded by started_.
 */
#include "shell/GameProgram.h"

#include <algorithm>

#include "app/DeviceCheck.h"

namespace shell {

// The default bindings follow the config's keys in left, right, down, up order until setControls
// replaces them.
GameProgram::GameProgram(const app::GameConfig& config, PlatformServices services)
    : config_(config),
      platform_(services),
      graphics_(services.graphics),
      input_(services.mice),
      controls_(input::defaultControls({config.keyLeft, config.keyRight, config.keyDown, config.keyUp})) {}

GameProgram::~GameProgram() {
    shutdown();
}

bool GameProgram::start(std::string& error) {
    graphics_.setup(platform_.window, config_.fullscreen, config_.width, config_.height);
    graphics_.textureFilter = static_cast<platform::Filter>(config_.textureFilter);

    // The two display faces come from files in the working directory.
    platform_.graphics.addFontFile(kTitleFontFile);
    platform_.graphics.addFontFile(kTextFontFile);
    // The flag tells shutdown whether the fonts need removing.
    fontsRegistered_ = true;

    // On failure the fonts are removed again and started_ stays false, so a later shutdown does
    // nothing.
    if (!assets_.loadAllAssets(graphics_, input_, platform_.window)) {
        platform_.graphics.removeFontFile(kTitleFontFile);
        platform_.graphics.removeFontFile(kTextFontFile);
        fontsRegistered_ = false;
        error = "cannot create the drawing device";
        return false;
    }

    // Without a sound device the output is the silent stand-in, so this cannot fail.
    soundSystem_.init(platform_.audio, 20, 0.1f, 300.0f);
    // Music is set up only when the config enables it, and shutdown tests the same setting before
    // closing it.
    if (config_.music) {
        music_.init(platform_.audio);
        playlist_.load(kPlaylistFile);
    }
    sounds_.loadAll(soundSystem_);

    // Images, colours, sides, sounds, key codes, filter and the screen size for culling.
    battle_.equip(assets_, &sounds_, config_);
    menus_.build(assets_, config_.width, config_.height);
    replayScreen_.build(assets_, config_.width, config_.height);
    netScreen_.build(assets_, config_.width, config_.height);

    timer_.start(20.0f, platform_.clock);

    input_.setSensitivity(0.75f);
    // All randomness of the game comes from this one generator.
    random_.seed(platform_.clock.ticks());
    // Set before the first battle starts, so that shutdown takes down whatever the calls below
    // bring up.
    started_ = true;

    if (direct_)
        startDirectBattle();
    else
        startMenuBattle();
    if (netStart_)
        startFromCommandLine();
    weather_.init(config_.width, config_.height);
    // Watching starts from the replay's own weather, so after the weather's start.
    if (playback_)
        startReplayBattle();
    return true;
}

void GameProgram::run() {
    while (platform_.window.pumpEvents())
        runFrame();
}

// Keeps the cursor inside 0..width and 0..height, both ends included; with a width of 800, an x of
// 812 becomes 800.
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
    const auto release = [this] {
        assets_.releaseAllAssets();
        mapPreview_.releaseImages();
    };
    const auto reload = [this] { return assets_.loadAllAssets(graphics_, input_, platform_.window); };
    // When the check fails the whole frame is skipped, without presenting. `release` and `reload`
    // let it drop and rebuild the images the device holds.
    if (!app::checkDevice(graphics_, platform_.window, timer_, platform_.clock, release, reload))
        return;

    timer_.update();
    // The music falls silent while another window has the focus and comes back with it.
    const bool focused = platform_.window.focused();
    // Acts only when the focus changes, so setMuted runs once per switch rather than every frame.
    if (focused != focused_) {
        focused_ = focused;
        music_.setMuted(!focused);
    }
    music_.update();
    input_.poll();
    clampCursor();
    readControls();

    // Watching a replay takes the place of every other screen and of the live battle.
    if (playback_) {
        runWatchFrame();
    } else {
        runReplayScreen();
        runNetScreens();
        runFrontEnd();
        if (netBattle())
            runNetBattleFrame();
        else
            runRecordedFrame();
    }
    rumbleOnHits();

    graphics_.endScene();
    graphics_.present();
}

void GameProgram::clearBattle() {
    battle_.clear();
    // The player's soldier went with its army's soldiers, so the pointer must not outlive them.
    playerSoldier_ = nullptr;
}

void GameProgram::startMenuBattle() {
    // Keeps the record of any battle being left before the menu's scenery replaces it.
    keepReplay();
    endNetwork("The host has left the battle.");
    netScreen_.hide();
    if (config_.music) {
        music_.stop();
        music_.open(kTitleMusicFile);
        music_.setVolume(0.6f);
        music_.play(true);
    }
    clearBattle();
    // Picks one of the three kMenuBattlefields; the load's result is not checked.
    const int r = std::rand() % 3;
    battle_.load(kMenuBattlefields[r], assets_);
    battle_.terrain.updateMaxX();
    // Centres the view across the battlefield: with maxX 4000 and width 800, x = 2000 - 400 =
    // 1600.
    camera_.x = battle_.terrain.maxX / 2 - static_cast<float>(config_.width / 2);
    camera_.y = static_cast<float>(-config_.height);
    menus_.title.visible = true;
    menus_.skirmish.visible = false;
    menus_.pause.visible = false;
    frontEnd_.setSelectedMapFile(maps_.firstMap());
    menus_.showMapName(frontEnd_.selectedMapFile);
    fadeAlpha_ = 255.0f;
}

void GameProgram::startDirectBattle() {
    clearBattle();
    menus_.title.visible = false;
    menus_.skirmish.visible = false;
    menus_.pause.visible = false;
    // The front end's side and difficulty are set before startBattleOn, which reads them.
    frontEnd_.team = direct_->team;
    frontEnd_.difficulty = direct_->difficulty;
    startBattleOn(direct_->file);
}

void GameProgram::startSkirmish() {
    startBattleOn(std::string("Maps/") + frontEnd_.selectedMapFile);
}

void GameProgram::startBattleOn(const std::string& fileName) {
    keepReplay();
    // Captured before loading, so the recording keeps the generator's state from before the
    // battlefield read.
    const replay::GeneratorState beforeLoad = random_.capture();
    const bool loaded = battle_.load(fileName, assets_) == world::kLoadOk;
    // The terrain's extents are updated before the camera is placed from them.
    battle_.terrain.updateMaxX();
    battle_.terrain.updateMinY();
    placeAtBattleStart(camera_, battle_.terrain, config_.width, config_.height);
    menus_.skirmish.visible = false;
    // Clears the click that started the battle so that it does not act inside it.
    input_.leftClicked = 0;

    // Caps, wave intervals and first waves by side and difficulty, no losses, starting flags.
    battle_.start(frontEnd_.team == kTeamAllied ? battle::Side::Allied : battle::Side::Axis,
                  static_cast<battle::Difficulty>(std::clamp(frontEnd_.difficulty, 0, 2)));
    frontEnd_.battleAbandoned = false;
    fadeAlpha_ = 255.0f;
    // A battle on a battlefield that did not read is not one a replay could start again.
    if (loaded)
        beginRecording(fileName, beforeLoad);

    if (config_.music) {
        music_.stop();
        playEntry(playlist_.randomPick());
    }
    playButton();
}

void GameProgram::playEntry(const audio::PlaylistEntry* entry) {
    // A missing entry leaves the music stopped, since startBattleOn stopped it beforehand.
    if (!entry)
        return;
    music_.open(entry->name);
    music_.setVolume(entry->volume);
    music_.play(true);
}

bool GameProgram::battleAdvances() const {
    return !menus_.title.visible && !menus_.skirmish.visible && !menus_.pause.visible &&
           !frontEnd_.battleAbandoned && !frontEnd_.creditsShown && !replayScreen_.shown() &&
           !netScreen_.shown();
}

BattleOutcome GameProgram::outcome() const {
    return {battle_.allied.isBeaten(), battle_.axis.isBeaten(), battle_.allied.losses, battle_.axis.losses};
}

void GameProgram::shutdown() {
    if (!started_)
        return;
    // Cleared first, so a second call returns at once.
    started_ = false;
    // A battle left by closing the window or by a signal keeps its record up to here.
    keepReplay();
    endNetwork("The host has left the battle.");
    clearBattle();
    menus_.clear();
    replayScreen_.clear();
    netScreen_.clear();
    battle_.terrain.clear();
    battle_.backOverlays.clear();
    battle_.frontOverlays.clear();
    // The armies drop their flag pointers before the flags themselves are cleared.
    battle_.allied.forgetFlags();
    battle_.axis.forgetFlags();
    battle_.objects.clearFlags();
    battle_.objects.clearZones();
    if (fontsRegistered_) {
        platform_.graphics.removeFontFile(kTitleFontFile);
        platform_.graphics.removeFontFile(kTextFontFile);
        fontsRegistered_ = false;
    }
    assets_.releaseAllAssets();
    mapPreview_.releaseImages();
    sounds_.releaseAll();
    soundSystem_.release();
    if (config_.music) {
        music_.stop();
        music_.close();
    }
    // The input and the graphics device go last, after everything that draws or reads through
    // them.
    input_.release();
    graphics_.release();
}

}  // namespace shell
