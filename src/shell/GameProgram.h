#pragma once
// The game program: owns every long-lived object for the whole run, brings them up in order,
// runs one frame at a time and takes them down in order. The platform services (window,
// drawing system, mouse, keyboard, clock, sound output) are handed in, so the whole life cycle
// also runs against the test implementations.
#include <array>
#include <optional>
#include <string>

#include "app/Config.h"
#include "app/FrameTimer.h"
#include "app/NetworkSettings.h"
#include "audio/MusicPlayer.h"
#include "audio/Playlist.h"
#include "audio/SoundEffects.h"
#include "audio/SoundSystem.h"
#include "input/Actions.h"
#include "input/Bindings.h"
#include "input/InputDevices.h"
#include "input/LineEntry.h"
#include "platform/AudioOutput.h"
#include "platform/Clock.h"
#include "platform/DrawDevice.h"
#include "platform/Gamepad.h"
#include "platform/Keyboard.h"
#include "platform/Mouse.h"
#include "platform/Window.h"
#include "render/GraphicsDevice.h"
#include "render/LayerMarks.h"
#include "replay/Playback.h"
#include "replay/Recorder.h"
#include "replay/SharedRandom.h"
#include "replay/Stream.h"
#include "shell/Assets.h"
#include "shell/BattleHud.h"
#include "shell/Camera.h"
#include "shell/DirectBattle.h"
#include "shell/FrontEnd.h"
#include "shell/GameBattle.h"
#include "shell/MapPreview.h"
#include "shell/NetPlay.h"
#include "shell/NetScreen.h"
#include "shell/ReplayScreen.h"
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

    // The bindings of keys, mouse buttons and controller (the defaults follow the settings' key
    // layout until this is called).
    void setControls(const input::Controls& controls) { controls_ = controls; }
    const input::Controls& controls() const { return controls_; }
    // The controller that steers, if any; not owned, must outlive the program.
    void setGamepads(platform::Gamepads* pads) { pads_ = pads; }

    // Before start(): every battle the player fights is recorded into `folder` (none when empty),
    // marked with this program's version.
    void setReplays(std::string folder, std::string version);
    // Watches a recorded battle, in place of the title screen when given before start(). False,
    // with the reason in `error`, for a replay this game cannot play.
    bool watchReplay(replay::Replay replay, std::string& error);
    // Whether a game with these settings can play the replay back; the reason in `error` if not.
    static bool canWatch(const replay::Replay& replay, const app::GameConfig& config, std::string& error);
    // Before start(): the game only shows that replay and ends when the player leaves it.
    void setWatchOnly() { watchOnly_ = true; }
    // Plays up to `frames` recorded frames, the last drawn, the others simulated unseen. False once
    // the replay has ended or stopped on a digest that does not match (see watchError()).
    bool advanceReplay(int frames, bool drawLast);
    bool watching() const { return playback_.has_value(); }
    const std::optional<replay::Playback>& playback() const { return playback_; }
    const std::string& watchError() const { return watchError_; }
    // The digest of the battle as it stands.
    std::uint64_t battleDigest() const;
    // Ends the battle's record, if one is running, and keeps it in the replay folder.
    void keepReplay();
    // Keeps a network battle's record in the replay folder, if it holds any step.
    void keepNetReplay();
    // The newest replay kept, for tests and scripts.
    const std::string& lastReplayFile() const { return lastReplayFile_; }

    // Network play. Before start(): the network settings and the file they are kept in, and,
    // from the command line, a battle to host or join straight away.
    void setNetworkSettings(app::NetworkSettings settings, std::string path);
    void setNetStart(NetStart start) { netStart_ = std::move(start); }
    // Opens the host's lobby on the form's battlefield and port; false with the reason in `error`.
    bool hostNetworkBattle(std::string& error);
    // Connects to a host and opens the lobby; `ready` marks this player ready once the
    // battlefield is here. False with the reason in `error`.
    bool joinNetworkBattle(const std::string& address, std::uint16_t port, bool ready, std::string& error);
    // The host's "Start": every player begins the battle. False when not hosting or not all ready.
    bool startNetworkBattle();
    const NetPlay* network() const { return net_.get(); }
    NetScreen& netScreen() { return netScreen_; }
    NetForm& netForm() { return netForm_; }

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
    ReplayScreen& replayScreen() { return replayScreen_; }
    MapPreview& mapPreview() { return mapPreview_; }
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

    // Battle frame (BattleFrame.cpp). A frame's battle part reads its input from a record of the
    // devices, so recorded and replayed frames run the same code.
    replay::FrameInput readFrameInput() const;
    void runBattlePart(const replay::FrameInput& frame, bool drawn);
    void simulate(const replay::FrameInput& frame);
    void moveCamera(const replay::FrameInput& frame);
    void placeListener();
    void moveWeather(const replay::FrameInput& frame);
    void drawFrame();
    void drawPointer();
    bool weatherShown() const;

    // Bindings and controller (PadControls.cpp): the actions read once per frame after the mouse,
    // the controller's aim and menu steps, and its rumble.
    void readControls();
    void stepMenus();
    void rumbleOnHits();
    bool actionHeld(input::Action action) const;
    // Escape, or what stands for it: pause anywhere, back everywhere but in a running battle.
    bool escapeHeld() const;
    // Bits of the frame record a class button adds while the player waits for a soldier.
    std::uint8_t classChoiceKeys() const;

    // Network play (NetFrame.cpp).
    void startFromCommandLine();
    void runNetScreens();
    void runNetForm();
    void runLobby();
    void showLobby();
    void beginNetBattle(const net::Start& start);
    void runNetBattleFrame();
    void applyNetStep(const net::Step& step);
    // One step of a battle of seats on this machine's battle; the digest when it is a digest step.
    std::optional<std::uint64_t> advanceSeatStep(NetPlay& n, const net::Step& step);
    void endNetwork(const std::string& reason);
    void drawNetTexts();
    void saveNetworkSettings();
    bool netBattle() const { return net_ && net_->inBattle; }
    std::uint32_t netClock() const { return platform_.clock.ticks(); }

    // Replays (ReplayFrame.cpp).
    void beginRecording(const std::string& fileName, const replay::GeneratorState& beforeLoad);
    void keepRecord(const replay::Replay& record);
    // How the battle stands, as a replay's summary keeps it.
    replay::Outcome replayOutcome() const;
    // A side has lost: the battle has its result and its record ends here.
    bool battleDecided() const { return battle_.allied.isBeaten() || battle_.axis.isBeaten(); }
    void runRecordedFrame();
    void runWatchFrame();
    void startReplayBattle();
    void startNetReplayBattle();
    // A battle of seats from the host's generator state and battlefield, as every machine starts
    // it; net_ holds the players, the difficulty and the weather.
    void startSeatBattle(const replay::GeneratorState& generator, const std::string& battlefield, int team);
    void runReplayScreen();
    void openReplayList();
    void skipReplay(double timeUnits);
    void drawReplayBar();
    battle::Army& playerArmy() { return frontEnd_.team == kTeamAllied ? battle_.allied : battle_.axis; }

    // rand() with a state that can be captured and put back.
    replay::SharedRandom random_;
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
    // Holds textures of the device: declared after the graphics, so it goes first.
    MapPreview mapPreview_;
    Camera camera_;
    Weather weather_;
    ClassChoice classChoice_;
    float fadeAlpha_ = 0.0f;
    std::optional<DirectBattle> direct_;

    std::string replayFolder_;
    std::string version_;
    replay::Recorder recorder_;
    std::string lastReplayFile_;
    double battleTime_ = 0.0;  // time units the battle has advanced
    std::optional<replay::Playback> playback_;
    replay::GeneratorState watchGenerator_{};  // where the last watched frame left rand()
    std::string watchError_;
    int watchSpeed_ = 1;          // 1, 2, 4 or 8 times real time; 0 paused
    int watchResume_ = 1;         // the speed a pause goes back to
    float watchBudget_ = 0.0f;    // recorded time units due to be played
    bool watchOnly_ = false;      // started to watch one replay: leaving it ends the game
    bool watchFromList_ = false;  // leaving the replay goes back to the Replays screen
    ReplayScreen replayScreen_;
    bool listEscapeDown_ = false;  // Escape closes the list once per press
    std::array<bool, 8> watchKeysDown_{};

    NetScreen netScreen_;
    NetForm netForm_;
    NetScreen::Field netEditing_ = NetScreen::Field::None;
    input::LineEntry netEntry_{input::LineEntry::Kind::Name, app::kMaxPlayerName};
    std::string netStatus_;
    app::NetworkSettings netSettings_;
    std::string netSettingsPath_;
    std::optional<NetStart> netStart_;
    std::unique_ptr<NetPlay> net_;
    bool netEscapeDown_ = false;

    input::Controls controls_;
    input::ActionTracker actions_;
    input::AimControl aim_;
    platform::Gamepads* pads_ = nullptr;
    platform::PadState pad_;
    int classTarget_ = -1;  // a class chosen with its own button, stepped to; -1 none
    const battle::Soldier* rumbleSoldier_ = nullptr;  // compared only, never read
    int rumbleHealth_ = 0;
    float rumbleQuiet_ = 0.0f;  // time units until the next rumble may start

    bool fontsRegistered_ = false;
    bool started_ = false;
    bool focused_ = true;
};

}  // namespace shell
