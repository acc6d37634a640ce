// Network play: the host, join and lobby screens, and the battle in lockstep. Every machine
// advances its battle only with the host's steps, from its own copy of the battle's generator, so
// the music, the weather and the menus may draw from rand() as they please in between.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "battle/BattleStep.h"
#include "battle/BattleUpdate.h"
#include "net/BattlefieldTransfer.h"
#include "net/ThemeCheck.h"
#include "platform/SafeFile.h"
#include "replay/Digest.h"
#include "shell/GameProgram.h"
#include "world/BattlefieldFile.h"
#include "world/MapObjects.h"
#include "world/Overlays.h"
#include "world/Terrain.h"

namespace shell {

namespace {

namespace fs = std::filesystem;

// Battlefields received from hosts are kept here, under names the game makes from their hash.
constexpr const char* kReceivedFolder = "Received";
// Caps how many steps the host runs in one frame; steps still due past the cap stay in dueMs and
// run in later frames.
constexpr int kMostHostStepsPerFrame = 5;
// Caps how many received steps a peer applies in one frame, twice the host's cap, so a peer that
// fell behind can drain its queue faster than the host adds to it.
constexpr int kMostPeerStepsPerFrame = 10;
// Starting life of each status line in NetPlay::lines, in the units of timer_.elapsed: 6 * 50 =
// 300, taken down by timer_.elapsed every battle frame until the line is dropped.
constexpr float kLineTime = 6.0f * 50.0f;
// Starting value of namesShown, counted down the same way; the side rosters are drawn while it
// stays above zero.
constexpr float kNamesTime = 6.0f * 50.0f;
// Colour of most texts drawn by drawNetTexts.
constexpr std::uint32_t kNetText = 0xFFFFFF00u;
// A player whose host has sent no step for this long is told he is waiting for it (a host that
// keeps its link up but stops the battle would otherwise leave him before a frozen battle).
constexpr std::uint32_t kHostQuietMs = 3000;

// A key that types nothing: the seats' own keys reach their soldiers through their controls.
class NoKeys : public platform::Keyboard {
  public:
    // Every key reads as up, whatever key is asked for.
    std::int16_t keyState(int) const override { return 0; }
};

// A battlefield file name as a host names it, if it is one this game may look for in Maps/.
bool plainFileName(const std::string& name) {
    // Rejects empty names, names over 128 characters, names starting with a dot (this covers "."
    // and ".."), and any name with a directory part: for "sub/a.map" the filename() is "a.map",
    // which differs from the name.
    if (name.empty() || name.size() > 128 || name[0] == '.' || fs::path(name).filename().string() != name)
        return false;
    // Past those checks only ASCII letters, digits, '.', '-', '_' and space pass, so a backslash
    // or colon fails too.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '-' || c == '_' || c == ' ';
    });
}

// The bytes of a file if it holds the battlefield with this hash.
std::optional<std::string> battlefieldWithHash(const std::string& path, std::uint64_t hash) {
    // The read is capped at kMaxBattlefieldBytes. Any result other than Ok, or a hash that
    // differs, gives nullopt, so a file under the same name with other contents counts as not
    // found.
    std::string bytes;
    if (platform::readRegularFile(path, replay::kMaxBattlefieldBytes, bytes) != platform::ReadResult::Ok ||
        net::battlefieldHash(bytes) != hash)
        return std::nullopt;
    return bytes;
}

// Any side other than Allied is named "Axis".
const char* sideWord(net::Side side) {
    return side == net::Side::Allied ? "Allied" : "Axis";
}

}  // namespace

// Takes the saved settings and fills the form from them; ports become decimal text for the form's
// fields.
void GameProgram::setNetworkSettings(app::NetworkSettings settings, std::string path) {
    netSettings_ = std::move(settings);
    netSettingsPath_ = std::move(path);
    netForm_.name = netSettings_.name;
    netForm_.address = netSettings_.address;
    netForm_.port = std::to_string(netSettings_.port);
    netForm_.hostPort = std::to_string(netSettings_.hostPort);
}

void GameProgram::saveNetworkSettings() {
    // An empty name field keeps the saved name, and whichever name is used goes through cleanName.
    netSettings_.name = net::cleanName(netForm_.name.empty() ? netSettings_.name : netForm_.name);
    // The address is cut to kMaxAddress characters.
    netSettings_.address = netForm_.address.substr(0, app::kMaxAddress);
    app::parsePort(netForm_.port, netSettings_.port);
    app::parsePort(netForm_.hostPort, netSettings_.hostPort);
    // With no settings path nothing is written. A failed write is only reported on stderr, and the
    // game carries on with the settings in memory.
    if (!netSettingsPath_.empty() && !app::writeNetworkSettings(netSettingsPath_, netSettings_))
        std::fprintf(stderr, "game: the network settings were not saved in %s\n", netSettingsPath_.c_str());
}

// Every check, the battlefield read and the listen happen before net_ is touched, so any failure
// returns false with a message in error and leaves the previous state as it was.
bool GameProgram::hostNetworkBattle(std::string& error) {
    std::uint16_t port = 0;
    if (!app::parsePort(netForm_.hostPort, port)) {
        error = "The port must be a number from 1 to 65535.";
        return false;
    }
    if (netForm_.battlefield.empty()) {
        error = "There is no battlefield in Maps to host.";
        return false;
    }
    // One read gives both the bytes the players get and the theme the battlefield names.
    const std::string path = std::string("Maps/") + netForm_.battlefield;
    std::string bytes;
    world::Terrain terrain;
    world::OverlayList back, front;
    world::MapObjects objects;
    world::BattlefieldSettings settings;
    // The last argument makes the load also hand back the file's raw bytes; those bytes, not the
    // parsed objects, are what the players receive.
    if (world::loadBattlefield(path, terrain, back, front, objects, settings, &bytes) != world::kLoadOk) {
        error = "The battlefield " + netForm_.battlefield + " cannot be read.";
        return false;
    }
    // The host fills one seat itself, so it accepts one connection fewer than kMaxPlayers. On
    // failure the message left in error by listen is what the caller shows.
    std::unique_ptr<net::Transport> transport = net::Transport::listen(port, net::kMaxPlayers - 1, "", error);
    if (!transport)
        return false;
    // The settings are saved only once the port is open, so a host that fails does not overwrite
    // what was saved.
    saveNetworkSettings();
    net::HostSettings host;
    host.gameVersion = version_;
    host.battlefieldName = netForm_.battlefield;
    host.battlefield = bytes;
    host.themeDirectory = settings.themeDirectory;
    // The form's difficulty is clamped to 0..2, so a value of 5 is sent as 2.
    host.difficulty = static_cast<std::uint8_t>(std::clamp(netForm_.difficulty, 0, 2));
    host.weather = netForm_.weather;
    host.hostName = netSettings_.name;
    host.hostSide = netForm_.side == 0 ? net::Side::Allied : net::Side::Axis;
    // Any earlier NetPlay and its session are destroyed by this assignment.
    net_ = std::make_unique<NetPlay>();
    net_->host = std::make_unique<net::HostSession>(std::move(transport), host, netClock());
    net_->where = "port " + std::to_string(port);
    net_->battlefieldName = netForm_.battlefield;
    net_->battlefield = std::move(bytes);
    net_->difficulty = host.difficulty;
    net_->weather = host.weather;
    netEditing_ = NetScreen::Field::None;
    netStatus_.clear();
    showLobby();
    return true;
}

bool GameProgram::joinNetworkBattle(const std::string& given, std::uint16_t port, bool ready,
                                    std::string& error) {
    // "host:port" names the port too.
    std::string address;
    // A port written after the address replaces the given one: "myhost:4000" gives the address
    // "myhost" and port 4000. Text after ':' that is not a valid port is refused.
    if (!app::splitAddress(given, address, port)) {
        error = "The port after ':' must be a number from 1 to 65535.";
        return false;
    }
    if (address.empty()) {
        error = "Type the host's address.";
        return false;
    }
    // On failure, error holds the message connect left in it.
    std::unique_ptr<net::Transport> transport = net::Transport::connect(address, port, error);
    if (!transport)
        return false;
    saveNetworkSettings();
    net::Hello hello;
    hello.gameVersion = version_;
    hello.name = netSettings_.name;
    hello.side = netForm_.side == 0 ? net::Side::Allied : net::Side::Axis;
    net_ = std::make_unique<NetPlay>();
    net_->peer = std::make_unique<net::PeerSession>(std::move(transport), hello);
    net_->where = address + ":" + std::to_string(port);
    // When set, runLobby sends ready by itself as soon as the battlefield is found and its theme
    // checks out.
    net_->autoReady = ready;
    netEditing_ = NetScreen::Field::None;
    netStatus_ = "Connecting to " + net_->where + "...";
    showLobby();
    return true;
}

// netStart_ must hold a value. It is copied and cleared first, so the command line is acted on
// only once.
void GameProgram::startFromCommandLine() {
    const NetStart start = *netStart_;
    netStart_.reset();
    if (start.name)
        netForm_.name = *start.name;
    if (start.side)
        netForm_.side = *start.side;
    // With no battlefield chosen yet, the front end's selected map is used.
    if (netForm_.battlefield.empty())
        netForm_.battlefield = frontEnd_.selectedMapFile;
    menus_.title.visible = false;
    std::string error;
    if (start.host) {
        // A port of 0 means none was given, and the form's port stays.
        if (start.port != 0)
            netForm_.hostPort = std::to_string(start.port);
        if (!hostNetworkBattle(error)) {
            netStatus_ = error;
            netScreen_.showForm(NetScreen::Mode::Host, netForm_, NetScreen::Field::None, netStatus_);
        }
        return;
    }
    if (start.port != 0)
        netForm_.port = std::to_string(start.port);
    netForm_.address = start.address;
    // Starts from the default port; the form's port text, when it parses, takes its place.
    std::uint16_t port = app::kDefaultNetworkPort;
    app::parsePort(netForm_.port, port);
    // A join from the command line asks to be made ready automatically, unlike a join from the
    // form.
    if (!joinNetworkBattle(start.address, port, true, error)) {
        netStatus_ = error;
        netScreen_.showForm(NetScreen::Mode::Join, netForm_, NetScreen::Field::None, netStatus_);
    }
}

// Only the host can start, once, and only when every peer is ready. The current generator state
// goes into the Start, and from it every machine begins the same battle.
bool GameProgram::startNetworkBattle() {
    if (!net_ || !net_->host || net_->inBattle || !net_->host->peersReady())
        return false;
    const net::Start start = net_->host->start(random_.capture());
    beginNetBattle(start);
    return true;
}

// Rebuilds the lobby panel from the session each time it is called.
void GameProgram::showLobby() {
    if (!net_)
        return;
    LobbyView view;
    std::vector<net::LobbyPlayer> players;
    int mine = 0;
    // The host reads the players from its own session. A peer reads them from the last lobby it
    // received, so before the first one the list is empty.
    if (net_->host) {
        players = net_->host->players();
        view.host = true;
        view.canStart = net_->host->peersReady();
    } else if (const std::optional<net::Lobby>& lobby = net_->peer->lobby()) {
        players = lobby->players;
        mine = lobby->yourSeat;
        // A peer may press Ready only once it holds the battlefield, no theme or read problem was
        // found, and its session has not ended.
        view.canReady = net_->found && net_->problem.empty() && net_->peer->ended().empty();
        view.ready = net_->ready;
    }
    if (net_->battlefieldName.empty()) {
        view.caption = "Lobby - " + net_->where;
    } else {
        // The caption uses the file name without its extension, cut to 24 characters: "Desert
        // Ridge.map" shows as "Desert Ridge".
        std::string map = fs::path(net_->battlefieldName).stem().string();
        view.caption = "Lobby - " + map.substr(0, 24) + " - " + difficultyName(net_->difficulty) +
                       (net_->weather ? " - weather" : "");
    }
    for (const net::LobbyPlayer& p : players)
        view.rows.push_back({p.name, p.side == net::Side::Allied ? 0 : 1, p.ready, p.seat == mine});
    netScreen_.showLobby(view, netStatus_);
}

void GameProgram::runNetScreens() {
    // The title's extras: "Host" and "Join".
    if (render::MenuItem* item = clickedItem(replayScreen_.extras, input_)) {
        // Host and Join open the same form, in two modes.
        if (item == replayScreen_.hostItem || item == replayScreen_.joinItem) {
            menus_.title.visible = false;
            // The click is used up here so that the form does not see it as a click on its own
            // panel in this frame.
            input_.leftClicked = 0;
            netEditing_ = NetScreen::Field::None;
            netStatus_.clear();
            if (netForm_.battlefield.empty())
                netForm_.battlefield = frontEnd_.selectedMapFile;
            netScreen_.showForm(
                item == replayScreen_.hostItem ? NetScreen::Mode::Host : NetScreen::Mode::Join, netForm_,
                netEditing_, netStatus_);
            // The Escape of an earlier screen must not close this one.
            netEscapeDown_ = true;
            playButton();
            return;
        }
    }
    // escapePressed is true only in the frame in which Escape goes down, not in later frames while
    // it is held.
    const bool escape = escapeHeld();
    const bool escapePressed = escape && !netEscapeDown_;
    netEscapeDown_ = escape;

    // During a network battle only Escape after a stop is handled here; the battle frame itself
    // runs in runNetBattleFrame.
    if (netBattle()) {
        // A battle stopped for this machine (the host left, out of sync) is left with Escape.
        if (!net_->stopped.empty() && escapePressed)
            startMenuBattle();
        return;
    }
    if (!netScreen_.shown())
        return;
    // Escape on the form or in the lobby ends any session (endNetwork does nothing without one)
    // and goes back to the title.
    if (escapePressed) {
        endNetwork("The host closed the battle.");
        netScreen_.hide();
        menus_.title.visible = true;
        return;
    }
    if (netScreen_.mode() == NetScreen::Mode::Lobby)
        runLobby();
    else
        runNetForm();
}

void GameProgram::runNetForm() {
    using Choice = NetScreen::Choice;
    using Field = NetScreen::Field;
    const NetScreen::Mode mode = netScreen_.mode();
    bool changed = false;
    // The field being typed in.
    if (netEditing_ != Field::None && netEntry_.update(platform_.keyboard)) {
        std::string& text = netEditing_ == Field::Name      ? netForm_.name
                            : netEditing_ == Field::Address ? netForm_.address
                            : mode == NetScreen::Mode::Host ? netForm_.hostPort
                                                            : netForm_.port;
        text = netEntry_.text();
        changed = true;
    }
    // Return ends the typing only when no item was clicked in the same frame.
    const bool enter = platform_.keyboard.isDown(platform::vk::Return);
    Choice choice = netScreen_.click(clickedItem(netScreen_.panel, input_));
    if (choice == Choice::None && enter && netEditing_ != Field::None) {
        netEditing_ = Field::None;
        changed = true;
    }
    if (choice != Choice::None) {
        playButton();
        input_.leftClicked = 0;
        changed = true;
        // A click anywhere else ends the typing.
        netEditing_ = Field::None;
    }
    // Starts a fresh line entry of the given kind and length cap, seeded with the field's current
    // text.
    const auto edit = [&](Field field, input::LineEntry::Kind kind, std::size_t most,
                          const std::string& text) {
        netEntry_ = input::LineEntry(kind, most);
        netEntry_.reset(text, platform_.keyboard);
        netEditing_ = field;
    };
    switch (choice) {
        case Choice::Back:
            netScreen_.hide();
            menus_.title.visible = true;
            return;
        case Choice::Battlefield:
            // Each click moves on to the next battlefield found in Maps.
            netForm_.battlefield = maps_.nextMap();
            break;
        case Choice::Side:
            // Side flips between 0 and 1, difficulty steps 0, 1, 2 and back to 0, and weather
            // toggles.
            netForm_.side = 1 - netForm_.side;
            break;
        case Choice::Difficulty:
            netForm_.difficulty = (netForm_.difficulty + 1) % 3;
            break;
        case Choice::Weather:
            netForm_.weather = !netForm_.weather;
            break;
        case Choice::EditName:
            edit(Field::Name, input::LineEntry::Kind::Name, app::kMaxPlayerName, netForm_.name);
            break;
        case Choice::EditAddress:
            edit(Field::Address, input::LineEntry::Kind::Address, app::kMaxAddress, netForm_.address);
            break;
        case Choice::EditPort:
            // Five digits is enough for the highest port, 65535.
            edit(Field::Port, input::LineEntry::Kind::Digits, 5,
                 mode == NetScreen::Mode::Host ? netForm_.hostPort : netForm_.port);
            break;
        // On success net_ is set and the lobby is already shown.
        case Choice::Host:
            if (std::string error; !hostNetworkBattle(error))
                netStatus_ = error;
            break;
        case Choice::Join: {
            std::uint16_t port = 0;
            std::string error;
            if (!app::parsePort(netForm_.port, port))
                netStatus_ = "The port must be a number from 1 to 65535.";
            else if (!joinNetworkBattle(netForm_.address, port, false, error))
                netStatus_ = error;
            break;
        }
        default:
            break;
    }
    // The form is redrawn only while no session exists; after a successful host or join the lobby
    // is up, and redrawing the form would replace it.
    if (changed && !net_)
        netScreen_.showForm(mode, netForm_, netEditing_, netStatus_);
}

// Runs one lobby frame: handles the clicked choice, pumps the session, and for a peer finds,
// receives and checks the battlefield before readying or starting.
void GameProgram::runLobby() {
    const std::uint32_t now = netClock();
    using Choice = NetScreen::Choice;
    const Choice choice = netScreen_.click(clickedItem(netScreen_.panel, input_));
    if (choice != Choice::None) {
        playButton();
        input_.leftClicked = 0;
    }
    if (choice == Choice::Leave) {
        endNetwork("The host closed the battle.");
        netScreen_.hide();
        menus_.title.visible = true;
        return;
    }
    if (net_->host) {
        net::HostSession& host = *net_->host;
        // Pumping before acting on the click keeps the player list current.
        host.pump(now);
        // The host's own row is players()[0], and a Side click flips it.
        if (choice == Choice::Side && !host.players().empty())
            host.setHostSide(host.players()[0].side == net::Side::Allied ? net::Side::Axis
                                                                         : net::Side::Allied);
        // If the start is refused, the lobby is just redrawn.
        if (choice == Choice::Start && startNetworkBattle())
            return;
        showLobby();
        return;
    }

    net::PeerSession& peer = *net_->peer;
    peer.pump(now);
    // Once the peer's session has ended, its reason stays on screen and nothing more is sent.
    if (!peer.ended().empty()) {
        netStatus_ = peer.ended();
        showLobby();
        return;
    }
    if (const std::optional<net::Lobby>& lobby = peer.lobby()) {
        // The details are taken from the first lobby only, which is when battlefieldName is still
        // empty.
        if (net_->battlefieldName.empty()) {
            net_->battlefieldName = lobby->battlefieldName;
            net_->difficulty = lobby->difficulty;
            net_->weather = lobby->weather;
            netStatus_.clear();
        }
        // The session ends if a later lobby names another battlefield, so one look suffices.
        if (!net_->searched) {
            net_->searched = true;
            // This game's own copy, or one received before; else the host sends it.
            std::optional<std::string> bytes;
            // Only names that pass plainFileName are looked for in Maps/. Any other name skips
            // straight to the received folder, which is keyed by the hash.
            if (plainFileName(lobby->battlefieldName))
                bytes = battlefieldWithHash("Maps/" + lobby->battlefieldName, lobby->battlefieldHash);
            // A battlefield received earlier is stored under a name built from its hash, so the
            // same battlefield is found again whatever name the host gives it.
            const std::string received =
                (fs::path(kReceivedFolder) / net::receivedBattlefieldName(lobby->battlefieldHash)).string();
            if (!bytes)
                bytes = battlefieldWithHash(received, lobby->battlefieldHash);
            if (bytes) {
                net_->battlefield = std::move(*bytes);
                net_->found = true;
            } else {
                // Asks the host for the bytes; they arrive through peer.receiver().
                peer.wantBattlefield();
                netStatus_ = "Receiving the battlefield...";
            }
        }
        if (!net_->found && peer.receiver() && peer.receiver()->complete()) {
            std::error_code ignored;
            // Errors are ignored here. If the folder cannot be made, storing fails and is
            // reported, but the received bytes are still used for this battle.
            fs::create_directories(kReceivedFolder, ignored);
            std::string error;
            // An empty return means the file was not stored.
            if (net::storeReceivedBattlefield(kReceivedFolder, *peer.receiver(), error).empty())
                std::fprintf(stderr, "game: the battlefield received was not kept: %s\n", error.c_str());
            net_->battlefield = peer.receiver()->bytes();
            net_->found = true;
            netStatus_.clear();
        }
        // The check runs once, as soon as the bytes are held, whether they came from disk or from
        // the host.
        if (net_->found && !net_->checked) {
            // The theme the battlefield itself names is the one the battle would load.
            net_->checked = true;
            world::Terrain terrain;
            world::OverlayList back, front;
            world::MapObjects objects;
            world::BattlefieldSettings settings;
            // The battlefield is parsed from the bytes in memory, just as startSeatBattle loads
            // it.
            if (world::loadBattlefieldText(net_->battlefield, terrain, back, front, objects, settings) !=
                world::kLoadOk)
                net_->problem = "The host's battlefield does not read.";
            else
                net_->problem = net::themeProblem(settings.themeDirectory, fs::current_path());
            if (!net_->problem.empty()) {
                // Never ready, and a Start from the host ends the session with this line.
                peer.cannotPlay(net_->problem);
                netStatus_ = net_->problem;
            }
        }
        const bool canReady = net_->found && net_->problem.empty();
        if (choice == Choice::Side) {
            // A seat index beyond the list counts as Allied, so the request then asks for Axis.
            const net::Side mine = lobby->yourSeat < lobby->players.size()
                                       ? lobby->players[lobby->yourSeat].side
                                       : net::Side::Allied;
            peer.setSide(mine == net::Side::Allied ? net::Side::Axis : net::Side::Allied);
        }
        // Ready toggles only when the battlefield can be played; otherwise the click is ignored.
        if (choice == Choice::Ready && canReady) {
            net_->ready = !net_->ready;
            peer.setReady(net_->ready);
        }
        // Automatic ready is sent once, the first frame it becomes possible.
        if (net_->autoReady && canReady && !net_->readySent) {
            net_->readySent = true;
            net_->ready = true;
            peer.setReady(true);
        }
    }
    // The session takes a Start only once this player said he is ready, which he does only with
    // a battlefield this game can play.
    if (peer.started()) {
        // The battle begins only with a battlefield that is held and passed the check.
        if (net_->found && net_->problem.empty()) {
            beginNetBattle(*peer.started());
            return;
        }
        // Otherwise the session ends, with the theme problem as the reason if there is one.
        peer.end(net_->problem.empty() ? "The host started the battle before this game had the battlefield."
                                       : net_->problem);
        netStatus_ = peer.ended();
    }
    showLobby();
}

void GameProgram::beginNetBattle(const net::Start& start) {
    keepReplay();
    netScreen_.hide();
    replayScreen_.close();
    NetPlay& n = *net_;
    n.players = start.players;
    // The host is always seat 0. A peer takes its seat from the last lobby, so a Start must come
    // after at least one lobby has been received.
    n.mySeat = n.host ? 0 : n.peer->lobby()->yourSeat;
    // mySeat must index start.players.
    const net::Side mine = n.players[static_cast<std::size_t>(n.mySeat)].side;
    startSeatBattle(start.generator, n.battlefield, mine == net::Side::Allied ? kTeamAllied : kTeamAxis);
    // A record is kept only when a replay folder is set. It holds everything needed to rerun the
    // battle: bytes, theme, options, the Start and the seat viewed.
    if (!replayFolder_.empty()) {
        net::RecordStart record;
        record.gameVersion = version_;
        // Only the file name is recorded, not the Maps/ part.
        record.battlefieldName = fs::path(n.battlefieldName).filename().string();
        record.battlefield = n.battlefield;
        record.themeDirectory = battle_.settings.themeDirectory;
        record.difficulty = n.difficulty;
        record.weather = n.weather;
        record.start = start;
        record.viewSeat = n.mySeat;
        record.recordedAt = static_cast<std::int64_t>(std::time(nullptr));
        n.recorder.begin(record);
    }

    // The clocks are reset here so that the first battle frame does not count the time spent in
    // the lobby as due steps, or as host silence.
    n.inBattle = true;
    n.lastMs = netClock();
    n.lastStepMs = n.lastMs;
    n.namesShown = kNamesTime;
    if (config_.music) {
        music_.stop();
        playEntry(playlist_.randomPick());
    }
}

// The step is recorded before it is applied, and digests are recorded when advanceSeatStep returns
// one. The host keeps its own digests; a peer sends them to the host for comparison.
void GameProgram::applyNetStep(const net::Step& step) {
    NetPlay& n = *net_;
    n.recorder.step(step);
    const std::optional<std::uint64_t> digest = advanceSeatStep(n, step);
    if (digest) {
        n.recorder.digest(step.step, *digest);
        if (n.host)
            n.host->ownDigest({step.step, *digest});
        else
            n.peer->sendDigest({step.step, *digest});
    }
    // The record is the battle up to its result, as the server's is; the steps that go on under
    // the end screen are not the battle's.
    if (battleDecided())
        keepNetReplay();
}

std::optional<std::uint64_t> GameProgram::advanceSeatStep(NetPlay& n, const net::Step& step) {
    // The battle's generator is restored before each step, so rand() draws taken between steps by
    // music, weather or menus never reach the battle. A step with jumps resumes from the last jump
    // state; a step without them resumes from the state saved after the previous step.
    random_.restore(step.jumps.empty() ? n.generator : step.jumps.back());
    battle::BattleScene scene = battle_.scene();
    placeListener();
    // Parachute sounds play only for this machine's own seat, but arrivals are taken on every
    // machine so that all of them spawn alike.
    for (int seat : n.seats->takeArrivals(battle::spawnWaves(scene, step.elapsed), step)) {
        if (seat != n.mySeat)
            continue;
        const battle::Soldier* s = n.seats->soldier(seat);
        sounds_.parachute.play(s->x, s->y, frontEnd_.team == kTeamAllied);
    }
    const NoKeys keys;
    // Soldiers are moved only by the seats' controls for this step; the keyboard here reads every
    // key as up.
    battle::BattleInput input{keys, {}, 0.0f, 0.0f, n.seats->controls(step, battle_.allied, battle_.axis)};
    battle::advanceBattle(scene, step.elapsed, step.ticks, nullptr, input);
    n.seats->forgetDead(step.step);
    // The sweep of what the step flagged, unseen: every machine sweeps once per step.
    graphics_.setDrawsDiscarded(true);
    battle_.draw(graphics_.device(), static_cast<int>(camera_.x), static_cast<int>(camera_.y), nullptr);
    graphics_.setDrawsDiscarded(false);
    // The state is saved right after the step, before anything else in the frame draws from
    // rand().
    n.generator = random_.capture();
    // With a negative seat (a viewer) there is no player soldier.
    playerSoldier_ = n.mySeat >= 0 ? n.seats->soldier(n.mySeat) : nullptr;
    battleTime_ += static_cast<double>(step.elapsed);
    ++n.stepsDone;
    // A digest is made only on the last step of each group of kDigestEvery steps: with
    // kDigestEvery 8, steps 7, 15, 23 and so on.
    if (step.step % net::kDigestEvery != net::kDigestEvery - 1)
        return std::nullopt;
    return replay::battleDigest({battle_.allied, battle_.axis, battle_.effects, battle_.objects, 0.0f, 0.0f});
}

void GameProgram::runNetBattleFrame() {
    NetPlay& n = *net_;
    const std::uint32_t now = netClock();
    // The unsigned subtraction still gives the right gap when the millisecond clock wraps around.
    const std::uint32_t passed = now - n.lastMs;
    n.lastMs = now;
    replay::FrameInput frame = readFrameInput();

    // This player's requests: none while the pause menu is up or after leaving.
    if (!playerSoldier_) {
        input_.cursorX = static_cast<float>(config_.width / 2);
        input_.cursorY = static_cast<float>(config_.height / 2);
    }
    net::SeatInput own;
    own.aimX = input_.cursorX + camera_.x;
    own.aimY = input_.cursorY + camera_.y;
    // The chosen class is clamped to 0..4 before it is sent.
    own.selectedClass = static_cast<std::uint8_t>(std::clamp(classChoice_.selectedClass, 0, 4));
    // Buttons and keys are sent only when the pause menu is closed and the player has not left;
    // the aim and class are always sent.
    if (!menus_.pause.visible && !frontEnd_.battleAbandoned) {
        own.buttons = frame.buttons;
        own.keys = frame.keys;
    }

    // Leaving happens once: the message is set, a host closes the session for all players, and a
    // peer leaves it.
    if (frontEnd_.battleAbandoned && n.stopped.empty()) {
        n.stopped = "You left the battle.";
        if (n.host)
            n.host->close("The host has left the battle.");
        else
            n.peer->leave();
    }
    if (n.stopped.empty()) {
        std::vector<std::string> lines;
        if (n.host) {
            net::HostSession& host = *n.host;
            host.pump(now);
            // Due time is capped at 1000 ms so a long stall does not cause a long burst of steps.
            // Example: with kStepMs 20 and 70 ms due, three steps run and 10 ms carries over to
            // the next frame.
            n.dueMs = std::min<std::uint32_t>(n.dueMs + passed, 1000);
            for (int i = 0; i < kMostHostStepsPerFrame && n.dueMs >= net::kStepMs; ++i) {
                // A late player's soldier keeps his last requests for the steps that do not wait.
                if (!host.mayStep(now))
                    break;
                applyNetStep(host.step(own, now, {}, now));
                n.dueMs -= net::kStepMs;
            }
            lines = host.takeLines();
        } else {
            net::PeerSession& peer = *n.peer;
            peer.pump(now);
            peer.sendInput(own);
            // A peer applies whatever steps have arrived, up to its cap, and only those.
            for (int i = 0; i < kMostPeerStepsPerFrame; ++i) {
                std::optional<net::Step> step = peer.lockstep().next();
                if (!step)
                    break;
                applyNetStep(*step);
                // lastStepMs changes only when a step is applied, so a host that stays connected
                // but sends nothing is flagged after kHostQuietMs.
                n.lastStepMs = now;
            }
            n.hostQuiet = now - n.lastStepMs >= kHostQuietMs;
            lines = peer.takeLines();
            // An ended session becomes the stop message; from then on no more steps are pumped.
            if (!peer.ended().empty())
                n.stopped = peer.ended();
        }
        for (std::string& line : lines)
            n.lines.push_back({std::move(line), kLineTime});
    }

    // The kAdvances bit is cleared before the frame is used for the camera, weather and drawing,
    // since the battle advances only through the steps above.
    frame.flags = static_cast<std::uint8_t>(frame.flags & ~replay::kAdvances);
    moveCamera(frame);
    moveWeather(frame);
    drawFrame();
    const float dt = timer_.elapsed;
    // The rosters and the lines count down by the frame's elapsed time, and lines at zero or below
    // are dropped.
    n.namesShown = std::max(0.0f, n.namesShown - dt);
    for (NetPlay::Line& line : n.lines)
        line.left -= dt;
    std::erase_if(n.lines, [](const NetPlay::Line& l) { return l.left <= 0.0f; });
}

void GameProgram::drawNetTexts() {
    const NetPlay& n = *net_;
    const float cx = static_cast<float>(config_.width / 2);
    // Each player's name above his soldier.
    for (int seat = 0; seat < n.seats->count(); ++seat) {
        const battle::Soldier* s = n.seats->soldier(seat);
        if (!s || !n.seats->human(seat))
            continue;
        const std::uint32_t colour = n.seats->side(seat) == net::Side::Allied ? 0xFF80FF80u : 0xFFFF8080u;
        assets_.smallFont.draw(s->x - camera_.x, s->y - camera_.y - 45.0f, colour,
                               n.players[static_cast<std::size_t>(seat)].name, true);
    }
    // At the start: who fights on which side.
    if (n.namesShown > 0.0f) {
        for (net::Side side : {net::Side::Allied, net::Side::Axis}) {
            std::string line = std::string(sideWord(side)) + ":";
            for (const net::LobbyPlayer& p : n.players)
                if (p.side == side)
                    line += " " + p.name;
            assets_.smallFont.draw(cx, side == net::Side::Allied ? 60.0f : 75.0f, kNetText, line, true);
        }
    }
    float y = static_cast<float>(config_.height) - 60.0f;
    // The newest line is drawn lowest, with older ones 15 pixels higher each, and none drawn at y
    // 200 or above.
    for (auto it = n.lines.rbegin(); it != n.lines.rend() && y > 200.0f; ++it, y -= 15.0f)
        assets_.smallFont.draw(20.0f, y, kNetText, it->text, false);
    // "Waiting" is shown only while the battle has not stopped.
    if (n.stopped.empty() && n.hostQuiet)
        assets_.mediumFont.draw(cx, static_cast<float>(config_.height / 2) - 20.0f, kNetText,
                                "Waiting for the host...", true);
    if (!n.stopped.empty()) {
        const float cy = static_cast<float>(config_.height / 2);
        assets_.mediumFont.draw(cx, cy - 20.0f, 0xFFFF6040u, n.stopped, true);
        // The prompt is left out when the player left the battle himself.
        if (!frontEnd_.battleAbandoned) {
            char line[64];
            // The key name is cut to 20 characters, so the line always fits its 64 bytes.
            std::snprintf(line, sizeof line, "Press %.20s to continue", frontEnd_.escapeName.c_str());
            assets_.smallFont.draw(cx, cy + 5.0f, kNetText, line, true);
        }
    }
}

// Rebuilds a seat battle from a record: the same generator state, battlefield bytes and players,
// viewed from the recorded seat.
void GameProgram::startNetReplayBattle() {
    const replay::Replay& record = playback_->replay();
    watchError_.clear();
    watchBudget_ = 0.0f;
    net_ = std::make_unique<NetPlay>();
    NetPlay& n = *net_;
    n.players = net::playersOf(record);
    n.mySeat = record.viewSeat;
    n.difficulty = record.summary.difficulty;
    n.weather = record.summary.weather;
    startSeatBattle(record.header.generator, record.header.battlefield,
                    record.summary.side == 0 ? kTeamAllied : kTeamAxis);
}

// Needs net_ to exist with players, difficulty and weather already set.
void GameProgram::startSeatBattle(const replay::GeneratorState& generator, const std::string& battlefield,
                                  int team) {
    NetPlay& n = *net_;
    clearBattle();
    menus_.title.visible = false;
    menus_.skirmish.visible = false;
    menus_.pause.visible = false;
    frontEnd_.creditsShown = false;
    frontEnd_.team = team;
    frontEnd_.difficulty = n.difficulty;
    frontEnd_.weatherEnabled = n.weather;
    // Every machine starts the same battle: the host's generator state, the same battlefield
    // bytes, the same start (the difficulty table read from the Allied side).
    random_.restore(generator);
    battle_.loadText(battlefield, assets_);
    battle_.terrain.updateMaxX();
    battle_.terrain.updateMinY();
    placeAtBattleStart(camera_, battle_.terrain, config_.width, config_.height);
    clampCamera(camera_, config_.width, config_.height, battle_.terrain.maxX);
    battle_.start(battle::Side::Allied, static_cast<battle::Difficulty>(std::clamp<int>(n.difficulty, 0, 2)));
    // The seats are made after the battle starts, because raiseCaps works on the armies it
    // created.
    n.seats = std::make_unique<net::Seats>(n.players);
    n.seats->raiseCaps(battle_.allied, battle_.axis);
    // The battle's start draws from the generator, so the state is captured after it; the first
    // step resumes from here.
    n.generator = random_.capture();
    n.stepsDone = 0;
    n.dueMs = 0;
    frontEnd_.battleAbandoned = false;
    fadeAlpha_ = 255.0f;
    battleTime_ = 0.0;
    input_.leftClicked = 0;
}

// The replay is kept before the session is closed, and the session is closed before net_ is
// destroyed.
void GameProgram::endNetwork(const std::string& reason) {
    if (!net_)
        return;
    keepNetReplay();
    if (net_->host)
        net_->host->close(reason);
    else if (net_->peer)
        net_->peer->leave();
    // The seats point into the battle's armies: they go before the battle is cleared.
    net_.reset();
}

}  // namespace shell
