#include "editor/PlayTest.h"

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
    removeFile();
    // A folder of its own with a random name: in the shared temporary folder another user could
    // plant a link at a foreseeable name and have the map written over one of our files.
    const std::optional<std::string> text = mapText(e);
    if (!text || !folder_.create("velmora-playtest-") ||
        !folder_.writeNewFile("playtest.bfd", *text, &file_)) {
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
    // A game that refused the map (exit status 1) said why on the first line of its standard
    // error, "game: cannot read battlefield ...": that line is the log's.
    if (launcher_->exitStatus() == 1) {
        const std::string errors = launcher_->errorOutput();
        const std::string firstLine = errors.substr(0, errors.find('\n'));
        if (!firstLine.empty()) {
            e.report(firstLine);
            return;
        }
    }
    e.report("Play-test ended");
}

void PlayTest::removeFile() {
    folder_.remove();
    file_.clear();
}

}  // namespace editor
