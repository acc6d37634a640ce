#pragma once
// Trying the map in the game: the map goes to a file in a private temporary folder, the game
// starts straight into a battle on it, and the editor carries on; when the game ends (or the
// editor quits) the file and its folder go and the log says so.
#include <string>

#include "platform/PrivateFolder.h"
#include "platform/Process.h"

namespace editor {

struct Editor;

class PlayTest {
  public:
    PlayTest() = default;
    ~PlayTest() { removeFile(); }
    PlayTest(const PlayTest&) = delete;
    PlayTest& operator=(const PlayTest&) = delete;

    // Where the game is and how to start it; without a launcher there is no play-test.
    void setup(platform::ProcessLauncher* launcher, std::string gameProgram) {
        launcher_ = launcher;
        gameProgram_ = std::move(gameProgram);
    }
    // Saves the map to a private temporary file and starts the game on it (F5).
    void start(Editor& editor);
    // Once a frame: notices the end of the game.
    void poll(Editor& editor);
    bool running() const { return running_; }
    const std::string& file() const { return file_; }

  private:
    void removeFile();

    platform::ProcessLauncher* launcher_ = nullptr;
    std::string gameProgram_;
    platform::PrivateFolder folder_;
    std::string file_;
    bool running_ = false;
};

}  // namespace editor
