// The front end's part of a frame: menu clicks, the Escape key and the suppressed mouse button.
#include "shell/GameProgram.h"

namespace shell {

render::MenuItem* clickedItem(render::Menu& menu, const input::InputDevices& input) {
    render::MenuItem* item = menu.hitTest(input.cursorX, input.cursorY);
    if (!menu.visible || !input.leftClicked || !menu.contains(input.cursorX, input.cursorY))
        return nullptr;
    return item;
}

void GameProgram::runFrontEnd() {
    if (render::MenuItem* item = clickedItem(menus_.title, input_)) {
        if (item == menus_.titleSkirmish) {
            menus_.title.visible = false;
            // The skirmish panel opens under the cursor; it must not take this click too.
            input_.leftClicked = 0;
            menus_.skirmish.visible = true;
            playButton();
        } else if (item == menus_.titleCredits) {
            menus_.title.visible = false;
            frontEnd_.creditsShown = true;
            playButton();
        } else if (item == menus_.titleExit) {
            platform_.window.requestQuit();
            playButton();
        }
    }

    if (render::MenuItem* item = clickedItem(menus_.skirmish, input_)) {
        if (item == menus_.start) {
            // Plays the button itself, after everything else it does.
            startSkirmish();
        } else if (item == menus_.back) {
            menus_.title.visible = true;
            menus_.skirmish.visible = false;
            playButton();
        } else if (item == menus_.battlefield) {
            frontEnd_.setSelectedMapFile(maps_.nextMap());
            menus_.showMapName(frontEnd_.selectedMapFile);
            playButton();
        } else if (item == menus_.weather) {
            frontEnd_.weatherEnabled = !frontEnd_.weatherEnabled;
            menus_.weatherValue->setLabel(frontEnd_.weatherEnabled ? "On" : "Off");
            playButton();
        } else if (item == menus_.team) {
            frontEnd_.team = frontEnd_.team == kTeamAllied ? kTeamAxis : kTeamAllied;
            menus_.teamValue->setLabel(frontEnd_.team == kTeamAxis ? "Axis" : "Allied");
            playButton();
        } else if (item == menus_.difficulty) {
            if (++frontEnd_.difficulty > kDifficultyHard)
                frontEnd_.difficulty = kDifficultyEasy;
            menus_.difficultyValue->setLabel(difficultyName(frontEnd_.difficulty));
            playButton();
        }
    }

    if (render::MenuItem* item = clickedItem(menus_.pause, input_)) {
        if (item == menus_.resume) {
            menus_.pause.visible = false;
            input_.leftClicked = 0;
            // The button is still down: the rifle must not take it as a shot.
            frontEnd_.mouseSuppressed = true;
            playButton();
        } else if (item == menus_.pauseExit) {
            menus_.pause.visible = false;
            frontEnd_.battleAbandoned = true;
            input_.leftClicked = 0;
            playButton();
        } else if (item == menus_.nextTrack) {
            nextMusicTrack();
            playButton();
        }
    }

    // Held Escape acts every frame; on the title screen it does nothing.
    // The network screens take their own Escape.
    if (escapeHeld() && !menus_.title.visible && !netScreen_.shown() && !(net_ && !net_->stopped.empty())) {
        if (menus_.skirmish.visible || frontEnd_.creditsShown) {
            menus_.title.visible = true;
            menus_.skirmish.visible = false;
            frontEnd_.creditsShown = false;
        } else if (battle_.allied.rallyFlag && battle_.axis.rallyFlag && !frontEnd_.battleAbandoned) {
            menus_.pause.visible = true;
        } else if (directBattle()) {
            // Started for one battle: leaving it ends the game.
            platform_.window.requestQuit();
        } else {
            startMenuBattle();
        }
    }

    if (input_.leftButton != 0) {
        if (frontEnd_.mouseSuppressed) {
            input_.leftButton = 0;
            input_.leftClicked = 0;
        }
    } else {
        frontEnd_.mouseSuppressed = false;
    }
}

void GameProgram::nextMusicTrack() {
    music_.stop();
    playEntry(playlist_.next());
}

}  // namespace shell
