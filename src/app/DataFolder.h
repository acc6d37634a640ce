#pragma once
// Where a program runs. Every program reads and writes relative to its working directory. A build
// tree's data folder, or any folder that holds the data, is used as it is. An installed program
// keeps its data read-only in <prefix>/share/velmora beside <prefix>/bin; started anywhere else it
// runs in a per-user folder filled with links to that data, so what the user writes (config.cfg,
// maps) lands in a folder of his own while the shipped files stay where they were installed.
#include <filesystem>
#include <optional>
#include <string>

namespace app {

// True when `dir` holds the game's data: its Graphics/ and Maps/ folders.
bool holdsGameData(const std::filesystem::path& dir);

// <prefix>/share/velmora for the program at <prefix>/bin/<name>.
std::filesystem::path installedDataDir(const std::filesystem::path& executable);

// $XDG_DATA_HOME/velmora, else $HOME/.local/share/velmora; empty when neither is set to an
// absolute path. Either argument may be null.
std::filesystem::path userFolderPath(const char* xdgDataHome, const char* home);

// Creates `user` if needed and makes it mirror `data` through links: one link per top-level
// entry of `data`, and a real Maps/ folder holding one link per shipped map beside the user's own
// files. Links are made again where they point somewhere else and dropped where their target
// vanished. Regular files and folders are never touched, so a file the user made under a
// shipped name shadows the shipped one. `data` holds no config.cfg of the user's: a config.cfg
// found there is not linked. Nothing is done when `user` is `data` itself (installed under
// ~/.local). False, with the cause in `error`, when the folder cannot be made.
bool refreshUserFolder(const std::filesystem::path& data, const std::filesystem::path& user,
                       std::string& error);

// The folder a program started in `current` should run in, or none to stay where it is: the
// per-user folder when installed data lies beside the executable, unless `current` already holds
// the data (and is not the per-user folder, which is refreshed at each start).
std::optional<std::filesystem::path> chooseWorkingFolder(const std::filesystem::path& current,
                                                         const std::filesystem::path& executable,
                                                         const char* xdgDataHome, const char* home);

// The running program's own file (from /proc/self/exe); empty if unknown.
std::filesystem::path currentExecutable();

// Chooses the working folder from the process's own state (working directory, executable,
// environment), refreshes the per-user folder and enters it. False with the cause in `error`.
bool enterWorkingFolder(std::string& error);

}  // namespace app
