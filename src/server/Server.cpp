/*
 * Runs a network battle host that plays no seat: it listens on a UDP port and waits in a lobby
 * until the configured number of players are seated and ready. It then steps the battle at
 * net::kStepMs intervals and keeps a replay when the battle ends. open() opens the first session,
 * and turn() is then called again and again, going to lobbyTurn() or battleTurn() depending on
 * whether battle_ is set. Each step puts the shared generator back to the battle's saved state,
 * runs, and captures the state again, so the process-wide generator carries nothing over between
 * steps. Ending a battle closes the session, keeps the replay and gives players a moment to leave.
 * It also sets reopen_, so the next turn() opens a fresh session on the same port.
 */
#include "server/Server.h"

#include <algorithm>
#include <chrono>
#include <ostream>
#include <system_error>

#include "Simulation.h"
#include "app/DataFolder.h"
#include "net/Lockstep.h"
#include "platform/SafeFile.h"
#include "replay/ReplayFile.h"
#include "replay/ReplayNames.h"
#include "shell/GameCommandLine.h"
#include "world/BattlefieldFile.h"
#include "world/MapObjects.h"
#include "world/Overlays.h"
#include "world/Terrain.h"

namespace server {

namespace fs = std::filesystem;

// The working directory wins over the installed data folder beside the executable, and an empty
// executable path skips that second check. Returns nothing if neither holds game data.
std::optional<fs::path> findDataFolder(const fs::path& current, const fs::path& executable) {
    if (app::holdsGameData(current))
        return current;
    if (!executable.empty() && app::holdsGameData(app::installedDataDir(executable)))
        return app::installedDataDir(executable);
    return std::nullopt;
}

std::string replayFileName(std::time_t when, const std::string& battlefieldName) {
    return replay::automaticReplayName(static_cast<std::int64_t>(when), battlefieldName);
}

// Checks the file by name, then reads its bytes, then loads it once to learn its theme directory.
// setup is only filled in after both checks pass; on failure it is left unchanged and error names
// the file.
bool loadBattlefield(const fs::path& path, ServerSetup& setup, std::string& error) {
    const std::string problem = shell::battlefieldProblem(path.string());
    if (!problem.empty()) {
        error = "cannot read battlefield " + path.string() + ": " + problem;
        return false;
    }
    std::string bytes;
    // This is the same bound replays hold battlefield bytes to.
    if (platform::readRegularFile(path.string(), replay::kMaxBattlefieldBytes, bytes) !=
        platform::ReadResult::Ok) {
        error =
            "cannot read battlefield " + path.string() + ": larger than a battlefield can be, or unreadable";
        return false;
    }
    world::Terrain terrain;
    world::OverlayList background, foreground;
    world::MapObjects objects;
    world::BattlefieldSettings settings;
    world::loadBattlefield(path.string(), terrain, background, foreground, objects, settings);
    setup.battlefieldPath = path.string();
    setup.battlefieldName = path.filename().string();
    setup.battlefield = std::move(bytes);
    setup.themeDirectory = settings.themeDirectory;
    return true;
}

namespace {

const char* sideName(net::Side side) {
    return side == net::Side::Allied ? "Allied" : "Axis";
}

}  // namespace

// The battle the session hosts: the game's battle on this machine, its seats, the generator's
// state between steps (the server draws from it for nothing else, but keeps it as every machine
// does) and the record of it.
struct Server::Battle {
    std::unique_ptr<battlesim::Simulation> sim;
    std::unique_ptr<net::Seats> seats;
    // The generator's state after loading or after the last step; runStep() restores it before
    // each step and captures it after.
    replay::GeneratorState generator{};
    net::BattleRecorder recorder;
    // The millisecond time the next step is due. It is moved on by kStepMs per step and compared
    // using wrapping differences.
    std::uint32_t nextDueMs = 0;
    // The number of steps run so far; it gives the battle time and the clock shown at the end.
    std::uint32_t steps = 0;
    std::time_t startedAt = 0;
};

Server::Server(ServerSetup setup, std::ostream& log, std::ostream& errors)
    : setup_(std::move(setup)), log_(log), errors_(errors) {}

Server::~Server() = default;

// Builds the server and opens its first session. It returns nullptr, with error set, when
// listening fails. The difficulty is clamped only to index the log line's table.
std::unique_ptr<Server> Server::open(ServerSetup setup, std::ostream& log, std::ostream& errors,
                                     std::uint32_t nowMs, std::string& error) {
    std::unique_ptr<Server> server(new Server(std::move(setup), log, errors));
    if (!server->openSession(nowMs, error))
        return nullptr;
    const ServerOptions& o = server->setup_.options;
    static const char* const kDifficulties[] = {"easy", "average", "hard"};
    log << "Waiting on UDP port " << server->port_ << " for " << o.players
        << (o.players == 1 ? " player" : " players") << ": " << server->setup_.battlefieldName
        << ", difficulty " << kDifficulties[std::min<int>(o.difficulty, 2)] << ", weather "
        << (o.weather ? "on" : "off") << "." << std::endl;
    return server;
}

bool Server::openSession(std::uint32_t nowMs, std::string& error) {
    const ServerOptions& o = setup_.options;
    const bool again = host_ != nullptr || port_ != 0;
    // The old session goes before the new transport listens, so the two never hold the port at
    // once. Only the first call takes o.port; later calls reuse the port bound then.
    host_.reset();
    // A few places more than the battle takes, so a player who comes too late hears why.
    std::unique_ptr<net::Transport> transport =
        net::Transport::listen(port_ != 0 ? port_ : o.port, o.players + 4, "", error);
    if (!transport)
        return false;
    port_ = transport->port();
    net::HostSettings settings;
    settings.gameVersion = setup_.gameVersion;
    settings.battlefieldName = setup_.battlefieldName;
    settings.battlefield = setup_.battlefield;
    settings.themeDirectory = setup_.themeDirectory;
    settings.difficulty = o.difficulty;
    settings.weather = o.weather;
    settings.hostPlays = false;
    settings.maxPlayers = o.players;
    host_ = std::make_unique<net::HostSession>(std::move(transport), std::move(settings), nowMs);
    // shown_ starts empty, so reportLobby() announces every player of the new session as joining.
    shown_.clear();
    reopen_ = false;
    if (again)
        log_ << "Waiting on UDP port " << port_ << " for the next battle." << std::endl;
    return true;
}

// This is one pass of the main loop. A pending reopen is done first; it returns false, with error
// set, only when that reopen fails.
bool Server::turn(std::uint32_t nowMs, std::string& error) {
    if (reopen_ && !openSession(nowMs, error))
        return false;
    if (battle_)
        battleTurn(nowMs);
    else
        lobbyTurn(nowMs);
    return true;
}

void Server::lobbyTurn(std::uint32_t nowMs) {
    host_->pump(nowMs, 10);
    reportLobby();
    const std::vector<net::LobbyPlayer>& players = host_->players();
    if (static_cast<int>(players.size()) == setup_.options.players && host_->peersReady())
        startBattle(nowMs);
}

// Logs the differences between the players last shown and those now present. With equal counts,
// seats are compared pair by pair. Otherwise the old list is walked in order and matched by name
// against the next unmatched seat. Example: before [A,B,C] and now [A,C,D]. A matches now[0]. B is
// not now[1], so B "left". C matches now[1]. D at j=2 then "joined (3 of N)".
void Server::reportLobby() {
    const std::vector<net::LobbyPlayer>& now = host_->players();
    const std::vector<net::LobbyPlayer>& before = shown_;
    auto changes = [this](const net::LobbyPlayer& was, const net::LobbyPlayer& is) {
        if (is.name != was.name)
            log_ << was.name << " is now called " << is.name << "." << std::endl;
        if (is.side != was.side)
            log_ << is.name << " takes the " << sideName(is.side) << " side." << std::endl;
        if (is.ready != was.ready)
            log_ << is.name << (is.ready ? " is ready." : " is not ready.") << std::endl;
    };
    std::size_t j = 0;
    if (now.size() == before.size()) {
        for (; j < now.size(); ++j)
            changes(before[j], now[j]);
    } else {
        // Seats close up when someone leaves, and newcomers take the seats after the last.
        for (const net::LobbyPlayer& p : before) {
            if (j < now.size() && now[j].name == p.name)
                changes(p, now[j++]);
            else
                log_ << p.name << " left." << std::endl;
        }
    }
    for (; j < now.size(); ++j)
        log_ << now[j].name << " joined (" << j + 1 << " of " << setup_.options.players << ", "
             << sideName(now[j].side) << ")." << std::endl;
    shown_ = now;
}

// Seeds the generator from both clocks and lets the host issue the start. It then restores the
// generator state that the start carries, so the load draws from the state recorded as the
// battle's beginning.
void Server::startBattle(std::uint32_t nowMs) {
    auto battle = std::make_unique<Battle>();
    // The game's images, and a battle that starts from nothing, for each battle.
    battle->sim = std::make_unique<battlesim::Simulation>();
    // A new generator state for every battle, from the clock, as the game seeds its own.
    random_.seed(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count() ^
                                       std::chrono::steady_clock::now().time_since_epoch().count()));
    const net::Start start = host_->start(random_.capture());
    random_.restore(start.generator);
    // Every machine loads a network battle with the Allied row of the difficulty table.
    const auto difficulty = static_cast<battle::Difficulty>(setup_.options.difficulty);
    if (battle->sim->loadUnseeded(setup_.battlefieldPath, battle::Side::Allied, difficulty) !=
        world::kLoadOk) {
        // The file was read at start-up; it changed or vanished since.
        errors_ << "cannot load battlefield " << setup_.battlefieldPath << " any more" << std::endl;
        // Without a battle_ set, the lobby is closed and reopen_ makes the next turn() open a new
        // one.
        host_->close("The host could not load the battlefield.");
        farewell(nowMs);
        reopen_ = true;
        return;
    }
    // The state after loading is the one the first step starts from.
    battle->generator = random_.capture();
    battle->seats = std::make_unique<net::Seats>(start.players);
    battle->seats->raiseCaps(battle->sim->allied(), battle->sim->axis());
    battle->startedAt = std::time(nullptr);
    net::RecordStart record;
    record.gameVersion = setup_.gameVersion;
    record.battlefieldName = setup_.battlefieldName;
    record.battlefield = setup_.battlefield;
    record.themeDirectory = setup_.themeDirectory;
    record.difficulty = setup_.options.difficulty;
    record.weather = setup_.options.weather;
    record.start = start;
    record.viewSeat = -1;
    record.recordedAt = static_cast<std::int64_t>(battle->startedAt);
    battle->recorder.begin(record);
    // The first step is due at once.
    battle->nextDueMs = nowMs;
    battle_ = std::move(battle);

    std::string names;
    for (const net::LobbyPlayer& p : start.players)
        names += (names.empty() ? "" : ", ") + p.name + " (" + sideName(p.side) + ")";
    log_ << "Battle started on " << setup_.battlefieldName << ": " << names << "." << std::endl;
}

// Pumps the network for at most 5 ms and logs its lines. It ends the battle once no seat has a
// human, and otherwise runs at most one step, when that step is due and the host allows it.
void Server::battleTurn(std::uint32_t nowMs) {
    Battle& b = *battle_;
    // Until the next step is due, or (when it is due and a player's requests are missing) a
    // moment, so the wait for them does not spin.
    const std::uint32_t wait = static_cast<std::int32_t>(b.nextDueMs - nowMs) > 0 ? b.nextDueMs - nowMs : 1;
    host_->pump(nowMs, std::min<std::uint32_t>(wait, 5));
    for (const std::string& line : host_->takeLines())
        log_ << line << std::endl;
    bool anyone = false;
    for (int seat = 0; seat < setup_.options.players; ++seat)
        anyone = anyone || host_->lockstep()->human(seat);
    if (!anyone) {
        endBattle("Every player has left.", replay::Outcome::Unfinished, nowMs);
        return;
    }
    // The signed difference keeps this comparison right across the wrap of the 32-bit millisecond
    // clock.
    if (static_cast<std::int32_t>(nowMs - b.nextDueMs) < 0)
        return;
    // A late player's requests hold the battle up only briefly (and only so often); his last ones
    // stand in for them.
    if (!host_->mayStep(nowMs))
        return;
    runStep(nowMs);
    // runStep() may end the battle, which resets battle_; b then refers to a freed Battle and must
    // not be touched.
    if (!battle_)
        return;
    b.nextDueMs += net::kStepMs;
    // After a wait the battle goes on at its pace rather than catching up in a burst.
    if (static_cast<std::int32_t>(nowMs - b.nextDueMs) > static_cast<std::int32_t>(5 * net::kStepMs))
        b.nextDueMs = nowMs;
}

// Restoring the generator before the step and capturing it after keeps draws made elsewhere in the
// process between steps out of the battle. The host builds the step from empty own input and this
// machine's clock, and the step is recorded before it is applied. On the last step of each group
// of kDigestEvery, the state digest goes to the host and into the record.
void Server::runStep(std::uint32_t nowMs) {
    Battle& b = *battle_;
    random_.restore(b.generator);
    const net::Step step = host_->step({}, nowMs, {}, nowMs);
    b.recorder.step(step);
    b.sim->stepSeats(step, *b.seats);
    b.generator = random_.capture();
    ++b.steps;
    if (step.step % net::kDigestEvery == net::kDigestEvery - 1) {
        const std::uint64_t digest = b.sim->stateDigest();
        host_->ownDigest({step.step, digest});
        b.recorder.digest(step.step, digest);
    }
    const bool alliedLost = b.sim->alliedBeaten();
    const bool axisLost = b.sim->axisBeaten();
    // Both sides are checked before either alone, so a step where both fall counts as BothLost
    // rather than a win.
    if (alliedLost && axisLost)
        endBattle("Both sides lost", replay::Outcome::BothLost, nowMs);
    else if (alliedLost)
        endBattle("Axis won", replay::Outcome::AxisWon, nowMs);
    else if (axisLost)
        endBattle("Allied won", replay::Outcome::AlliedWon, nowMs);
}

// The replay is kept while battle_ still exists. The battle is then dropped before farewell()
// waits, and reopen_ leaves the new session to the next turn().
void Server::endBattle(const std::string& reason, replay::Outcome outcome, std::uint32_t nowMs) {
    host_->close(reason);
    // The clock shows the last step run, or step 0 when none ran.
    log_ << "Battle ended at " << net::battleClock(battle_->steps == 0 ? 0 : battle_->steps - 1) << ": "
         << reason << (reason.ends_with('.') ? "" : ".") << std::endl;
    keepReplay(outcome);
    battle_.reset();
    ++battlesFought_;
    farewell(nowMs);
    reopen_ = true;
}

void Server::keepReplay(replay::Outcome outcome) {
    Battle& b = *battle_;
    b.recorder.end(outcome, b.sim->allied().losses, b.sim->axis().losses,
                   static_cast<double>(b.steps) * static_cast<double>(net::kStepElapsed));
    const replay::Replay record = b.recorder.take();
    if (record.steps.empty())
        return;
    std::error_code ec;
    fs::create_directories(setup_.replayFolder, ec);
    // The folder is made if missing, and the name comes from the battle's start time and
    // battlefield.
    const fs::path path = setup_.replayFolder / replayFileName(b.startedAt, setup_.battlefieldName);
    std::string error;
    if (!replay::writeReplay(path.string(), record, error)) {
        errors_ << "cannot keep the replay: " << error << std::endl;
        return;
    }
    log_ << "Replay kept at " << path.string() << std::endl;
}

// Blocks for up to kFarewellMs of real time, passing the host a clock moved on by 10 each pass. It
// stops early once no human seat remains, or, with no lockstep, no lobby player. Lines left over
// are then dropped unlogged.
void Server::farewell(std::uint32_t nowMs) {
    // The players take the farewell and leave; the session goes once they have, or after a while.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFarewellMs);
    std::uint32_t now = nowMs;
    while (std::chrono::steady_clock::now() < until) {
        host_->pump(now, 10);
        now += 10;
        bool anyone = false;
        if (const net::HostLockstep* lockstep = host_->lockstep()) {
            for (int seat = 0; seat < static_cast<int>(host_->players().size()); ++seat)
                anyone = anyone || lockstep->human(seat);
        } else {
            anyone = !host_->players().empty();
        }
        if (!anyone)
            break;
    }
    host_->takeLines();
}

// During a battle the replay is kept as Unfinished; in the lobby, players are only told and given
// time to leave. Clearing reopen_ means no new session follows.
void Server::shutDown(const std::string& reason, std::uint32_t nowMs) {
    if (battle_) {
        endBattle(reason, replay::Outcome::Unfinished, nowMs);
    } else if (host_) {
        host_->close(reason);
        farewell(nowMs);
    }
    host_.reset();
    reopen_ = false;
}

}  // namespace server
