#include "editor/PlayTest.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "editor/Editor.h"
#include "editor/Prompts.h"

namespace editor {

void PlayTest::start(Editor& e) {
    if (running_) {
        e.report("Play-test already running");
        return;
    }
    if (!launcher_ || gameProgram_.empty()) {
        e.report("Play-test failed - game not found");
        return;
    }
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    removeFile();
    file_ = ((error ? std::filesystem::path(".") : folder) /
             ("velmora-playtest-" + std::to_string(::getpid()) + ".bfd"))
                .string();
    if (!writeMap(e, file_)) {
        e.report("Play-test failed - cannot save the map");
        removeFile();
        return;
    }
    if (!launcher_->start(
            {gameProgram_, "--battlefield", file_, "--side", "allied", "--difficulty", "average"})) {
        e.report("Play-test failed - cannot start the game");
        removeFile();
        return;
    }
    running_ = true;
    e.report("Play-test started");
}

void PlayTest::poll(Editor& e) {
    if (!running_ || launcher_->running())
        return;
    running_ = false;
    removeFile();
    e.report("Play-test ended");
}

void PlayTest::removeFile() {
    if (file_.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
    file_.clear();
}

}  // namespace editor
