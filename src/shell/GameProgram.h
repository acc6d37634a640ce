#pragma once
// The game program: owns every long-lived object for the whole run, brings them up in order,
// runs one frame at a time and takes them down in order. The platform services (window,
// drawing system, mouse, keyboard, clock, sound output) are handed in, so the whole life cycle
// also runs against the test implementations.
#include <optional>
#include <string>

#include "app/Config.h"
#include "app/FrameTimer.h"
#include "audio/MusicPlayer.h"
#include "audio/Playlist.h"
#include "audio/SoundEffects.h"
#include "audio/SoundSystem.h"
#include "input/InputDevices.h"
#include "platform/AudioOutput.h"
#include "platform/Clock.h"
#include "platform/DrawDevice.h"
#include "platform/Keyboard.h"
#include "platform/Mouse.h"
#include "platform/Window.h"
#include "render/GraphicsDevice.h"
#include "render/LayerMarks.h"
#include "shell/Assets.h"
#include "shell/BattleHud.h"
#include "shell/Camera.h"
#include "shell/DirectBattle.h"
#include "shell/FrontEnd.h"
#include "shell/GameBattle.h"
#include "shell/Weather.h"
#include "world/MapListing.h"

namespace shell {

struct PlatformServices {
    platform::Window& window;
    platform::GraphicsSystem& graphics;
    platform::MouseSystem& mice;
    const platform::Keyboard& keyboard;
    const platform::Clock& clock;
    // Must outlive the program: the sound system and the music player play through it.
    platform::AudioOutput& audio;
};

inline constexpr const char* kTitleFontFile = "astonish.ttf";
inline constexpr const char* kTextFontFile = "Apple Butter.ttf";
inline constexpr const char* kPlaylistFile = "Music/music.txt";
inline constexpr const char* kTitleMusicFile = "slowepic.ogg";
inline constexpr std::uint32_t kClearColour = 0xFFFFFFFFu;
inline constexpr std::uint32_t kPointerColour = 0x80FFFFFFu;

// The title screens' scenery battlefields, chosen by rand() % 3.
inline constexpr const char* kMenuBattlefields[3] = {"MenuJungle.bfd", "MenuSnow.bfd", "MenuWasteland.bfd"};

class GameProgram {
  public:
    GameProgram(const app::GameConfig& config, PlatformServices services);
    ~GameProgram();
    GameProgram(const GameProgram&) = delete;
    GameProgram& operator=(const GameProgram&) = delete;

    // Brings every subsystem up in order. False, with the cause in `error`, when the drawing
    // device cannot be made; everything started so far has been taken down again then.
    bool start(std::string& error);
    // Pumps window events and runs frames until the program is asked to quit.
    void run();
    // One frame: device check, clock, music, mouse, front end, battle, drawing, present.
    void runFrame();
    // Takes everything down in order; safe to call twice.
    void shutdown();

    // The title screen over a random scenery battlefield, with the title music.
    void startMenuBattle();
    // The player's battle on the chosen battlefield.
    void startSkirmish();
    // Before start(): the game opens straight into a battle on this battlefield and ends when
    // the player leaves that battle, instead of showing the title screen.
    void setDirectBattle(DirectBattle battle) { direct_ = std::move(battle); }
    bool directBattle() const { return direct_.has_value(); }

    // True when the battle runs this frame: no menu, no credits, not abandoned.
    bool battleAdvances() const;
    BattleOutcome outcome() const;

    const app::GameConfig& config() const { return config_; }
    render::GraphicsDevice& graphics() { return graphics_; }
    input::InputDevices& input() { return input_; }
    GameAssets& assets() { return assets_; }
    app::FrameTimer& timer() { return timer_; }
    audio::SoundSystem& soundSystem() { return soundSystem_; }
    audio::MusicPlayer& music() { return music_; }
    audio::Playlist& playlist() { return playlist_; }
    FrontEndState& frontEnd() { return frontEnd_; }
    FrontEndMenus& menus() { return menus_; }
    Camera& camera() { return camera_; }
    Weather& weather() { return weather_; }
    ClassChoice& classChoice() { return classChoice_; }
    GameBattle& gameBattle() { return battle_; }
    world::Terrain& terrain() { return battle_.terrain; }
    world::MapObjects& mapObjects() { return battle_.objects; }
    world::BattlefieldSettings& battlefield() { return battle_.settings; }
    battle::Army& allied() { return battle_.allied; }
    battle::Army& axis() { return battle_.axis; }
    battle::BattleEffects& effects() { return battle_.effects; }
    battle::Soldier* playerSoldier() const { return playerSoldier_; }
    float fadeAlpha() const { return fadeAlpha_; }
    // For measurements: hears where each layer of the frame's drawing ends. Not owned.
    void setLayerMarks(render::LayerMarks* marks) { layerMarks_ = marks; }

  private:
    void clearBattle();
    void clampCursor();
    void playButton();
    void startBattleOn(const std::string& fileName);
    void startDirectBattle();

    // Front end (FrontEndFlow.cpp).
    void runFrontEnd();
    void nextMusicTrack();
    void playEntry(const audio::PlaylistEntry* entry);

    // Battle frame (BattleFrame.cpp).
    void simulate();
    void moveCamera();
    void moveWeather();
    void drawFrame();
    void drawPointer();
    bool weatherShown() const;
    battle::Army& playerArmy() { return frontEnd_.team == kTeamAllied ? battle_.allied : battle_.axis; }

    app::GameConfig config_;
    PlatformServices platform_;
    render::GraphicsDevice graphics_;
    input::InputDevices input_;
    GameAssets assets_;
    app::FrameTimer timer_;
    audio::SoundSystem soundSystem_;
    audio::SoundEffects sounds_;
    audio::MusicPlayer music_;
    audio::Playlist playlist_;

    // Holds pointers into the assets, so it is declared after them.
    GameBattle battle_;
    world::MapCycle maps_;
    battle::Soldier* playerSoldier_ = nullptr;  // not owned: a soldier of the player's army
    render::LayerMarks* layerMarks_ = nullptr;

    FrontEndState frontEnd_;
    FrontEndMenus menus_;
    Camera camera_;
    Weather weather_;
    ClassChoice classChoice_;
    float fadeAlpha_ = 0.0f;
    std::optional<DirectBattle> direct_;

    bool fontsRegistered_ = false;
    bool started_ = false;
    bool focused_ = true;
};

}  // namespace shell
