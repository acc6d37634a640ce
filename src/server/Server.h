#pragma once
// The headless host: one HostSession on the server's port and the battle it hosts, run by the
// game's own battle without a window. The lobby takes players until the wanted number are in and
// ready; the battle then runs a step every 20 ms of real time, compares the players' digests with
// its own (a player whose battle differs is let go, the others fight on) and ends when a side is
// beaten or everyone left. Each battle is kept as a
// replay; then the server waits for the next battle on a fresh session.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/BattleRecord.h"
#include "net/Seats.h"
#include "net/Session.h"
#include "replay/SharedRandom.h"
#include "server/ServerOptions.h"

namespace battlesim {
class Simulation;
}

namespace server {

// The game's data: `current` when it holds the data (Graphics/ and Maps/), else the installed
// data beside `executable` (<prefix>/share/velmora). Nothing when neither does.
std::optional<std::filesystem::path> findDataFolder(const std::filesystem::path& current,
                                                    const std::filesystem::path& executable);

// "YYYY-MM-DD_HH-MM-SS_<battlefield>.vmr" in local time, as the game names its own replays.
std::string replayFileName(std::time_t when, const std::string& battlefieldName);

// Everything the server runs with, checked and made absolute before it starts.
struct ServerSetup {
    ServerOptions options;
    std::string gameVersion;
    std::string battlefieldPath;  // absolute
    std::string battlefieldName;  // its file name, e.g. "Monsoon.bfd"
    std::string battlefield;      // its bytes
    std::string themeDirectory;   // as the battlefield names it
    std::filesystem::path replayFolder;
};

// Reads and checks the battlefield into `setup` (path, name, bytes, theme). False with one line
// in `error`.
bool loadBattlefield(const std::filesystem::path& path, ServerSetup& setup, std::string& error);

class Server {
  public:
    // After the battle the players get this long to take the farewell before the port reopens.
    static constexpr std::uint32_t kFarewellMs = 1000;

    // Opens the port and the lobby; the game's data must be the working directory. Nothing, with
    // the reason in `error`, when the port cannot be opened. Event lines go to `log`.
    // Problems that do not stop the server (a replay that could not be written) go to `errors`.
    static std::unique_ptr<Server> open(ServerSetup setup, std::ostream& log, std::ostream& errors,
                                        std::uint32_t nowMs, std::string& error);
    ~Server();

    // One turn: what arrived (waiting a few ms at most), then the lobby or the battle. False when
    // the server cannot go on (its port could not be opened again), with the reason in `error`.
    bool turn(std::uint32_t nowMs, std::string& error);
    // Ends the battle, if one runs, with `reason` for everyone, keeps its replay, and tells the
    // players in the lobby.
    void shutDown(const std::string& reason, std::uint32_t nowMs);

    std::uint16_t port() const { return port_; }
    bool inBattle() const { return battle_ != nullptr; }
    int battlesFought() const { return battlesFought_; }

  private:
    struct Battle;
    Server(ServerSetup setup, std::ostream& log, std::ostream& errors);
    bool openSession(std::uint32_t nowMs, std::string& error);
    void lobbyTurn(std::uint32_t nowMs);
    void battleTurn(std::uint32_t nowMs);
    void reportLobby();
    void startBattle(std::uint32_t nowMs);
    void runStep(std::uint32_t nowMs);
    // Closes the session with `reason` and keeps the replay; the lobby opens again at the next turn.
    void endBattle(const std::string& reason, replay::Outcome outcome, std::uint32_t nowMs);
    void farewell(std::uint32_t nowMs);
    void keepReplay(replay::Outcome outcome);

    ServerSetup setup_;
    std::ostream& log_;
    std::ostream& errors_;
    std::uint16_t port_ = 0;
    std::unique_ptr<net::HostSession> host_;
    std::vector<net::LobbyPlayer> shown_;  // the lobby as last reported
    std::unique_ptr<Battle> battle_;
    replay::SharedRandom random_;
    bool reopen_ = false;
    int battlesFought_ = 0;
};

}  // namespace server
