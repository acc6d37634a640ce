// The bindings and the controller's part of a frame: actions read once after the mouse, the
// right stick's aim, stepping through menu items, class buttons and rumble. Everything the battle
// reads still goes through the frame's input record, so replays see no difference.
#include <cmath>

#include "shell/GameProgram.h"

namespace shell {

namespace {

// The items of a panel a player can choose: shown, on the panel's page, and lit under the cursor.
void collectButtons(const render::Menu& menu, std::vector<input::ItemBox>& boxes,
                    std::vector<const render::MenuItem*>& items) {
    if (!menu.visible)
        return;
    for (const auto& item : menu.items()) {
        if (!item->visible || (item->page != menu.page && item->page != -1) ||
            item->hotFill == item->normalFill)
            continue;
        boxes.push_back({menu.x + item->x, menu.y + item->y, item->width, item->height});
        items.push_back(item.get());
    }
}

constexpr float kHitRumble = 0.7f;
constexpr float kShellRumble = 0.45f;
constexpr float kShellNear = 250.0f;  // world pixels
constexpr int kRumbleMs = 220;
constexpr float kRumbleGap = 12.0f;  // time units between two rumbles

}  // namespace

bool GameProgram::actionHeld(input::Action action) const {
    return actions_.held(action) ||
           input::mouseHeld(controls_[action], input_.leftButton != 0, input_.rightButton != 0);
}

bool GameProgram::escapeHeld() const {
    if (actionHeld(input::Action::Pause))
        return true;
    const bool battleRunning = battleAdvances() && battle_.allied.rallyFlag && battle_.axis.rallyFlag;
    return actionHeld(input::Action::MenuBack) && !battleRunning;
}

std::uint8_t GameProgram::classChoiceKeys() const {
    // One step forward per press, with a frame between steps so the class choice's latch opens.
    if (classTarget_ < 0 || playerSoldier_ || classTarget_ == classChoice_.selectedClass ||
        classChoice_.classKeyLatch)
        return 0;
    return replay::kKeyDown;
}

void GameProgram::readControls() {
    pad_ = pads_ ? pads_->poll() : platform::PadState{};
    actions_.update(controls_, platform_.keyboard, pad_);
    frontEnd_.escapeName = actions_.padActive()
                               ? input::padName(controls_[input::Action::MenuBack].pad, pad_.family)
                               : std::string("ESC");

    using input::Action;
    // Class buttons act on the respawn screen only; elsewhere the same buttons do other things.
    const bool choosing = !playerSoldier_ && battleAdvances();
    if (!choosing || classTarget_ == classChoice_.selectedClass)
        classTarget_ = -1;
    const Action classes[] = {Action::ClassAssault, Action::ClassRecon, Action::ClassSupport,
                              Action::ClassArtillery};
    for (int c = 0; c < 4; ++c) {
        if (choosing && actions_.pressed(classes[c]))
            classTarget_ = c;
    }

    if (playback_)
        return;
    if (menus_.anyShown() || replayScreen_.shown()) {
        stepMenus();
        return;
    }
    if (!pad_.connected)
        return;
    const input::AimVelocity d =
        aim_.move(pad_.axis(platform::PadAxis::RightX), pad_.axis(platform::PadAxis::RightY), timer_.elapsed);
    input_.cursorX += d.x;
    input_.cursorY += d.y;
    input_.moveX += d.x;
    input_.moveY += d.y;
    clampCursor();
}

void GameProgram::stepMenus() {
    std::vector<input::ItemBox> boxes;
    std::vector<const render::MenuItem*> items;
    if (replayScreen_.shown()) {
        collectButtons(replayScreen_.list, boxes, items);
    } else if (netScreen_.shown()) {
        collectButtons(netScreen_.panel, boxes, items);
    } else {
        collectButtons(menus_.title, boxes, items);
        collectButtons(replayScreen_.extras, boxes, items);
        collectButtons(menus_.skirmish, boxes, items);
        collectButtons(menus_.pause, boxes, items);
    }
    int current = -1;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const input::ItemBox& b = boxes[i];
        if (input_.cursorX > b.x && input_.cursorX < b.x + b.width && input_.cursorY > b.y &&
            input_.cursorY < b.y + b.height)
            current = static_cast<int>(i);
    }
    using input::Action;
    int next = current;
    if (actions_.pressed(Action::MenuUp))
        next = input::nextItem(boxes, current, input::Direction::Up);
    else if (actions_.pressed(Action::MenuDown))
        next = input::nextItem(boxes, current, input::Direction::Down);
    else if (actions_.pressed(Action::MenuLeft))
        next = input::nextItem(boxes, current, input::Direction::Left);
    else if (actions_.pressed(Action::MenuRight))
        next = input::nextItem(boxes, current, input::Direction::Right);
    else if (actions_.pressed(Action::MenuChoose)) {
        // Choosing with nothing under the pointer first shows what would be chosen.
        if (current >= 0)
            input_.leftClicked = 1;
        else
            next = input::nextItem(boxes, -1, input::Direction::Down);
    }
    if (next != current && next >= 0) {
        const input::ItemBox& b = boxes[static_cast<std::size_t>(next)];
        input_.cursorX = std::floor(b.x + b.width / 2);
        input_.cursorY = std::floor(b.y + b.height / 2);
    }
}

void GameProgram::rumbleOnHits() {
    rumbleQuiet_ = std::max(0.0f, rumbleQuiet_ - timer_.elapsed);
    float strength = 0.0f;
    if (playerSoldier_ && playerSoldier_ == rumbleSoldier_ && playerSoldier_->health < rumbleHealth_)
        strength = kHitRumble;
    if (playerSoldier_) {
        for (const battle::Explosion& e : battle_.effects.explosions) {
            // Only a blast that has just begun, not a soldier's fall.
            if (!e.images && e.frame == 0 &&
                std::hypot(e.x - playerSoldier_->x, e.y - playerSoldier_->y) < kShellNear)
                strength = std::max(strength, kShellRumble);
        }
    }
    rumbleSoldier_ = playerSoldier_;
    rumbleHealth_ = playerSoldier_ ? playerSoldier_->health : 0;
    if (strength > 0.0f && rumbleQuiet_ <= 0.0f && controls_.rumble && pads_ && pad_.connected) {
        pads_->rumble(strength, kRumbleMs);
        rumbleQuiet_ = kRumbleGap;
    }
}

}  // namespace shell
