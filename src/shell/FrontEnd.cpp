/*
 * Builds and draws the front end: the three menu panels, their styled items, and the title, end
 * and credits texts. build fills FrontEndMenus' panels through setUpPanel and addStyled, and it
 * keeps pointers to the items that the frame logic compares clicks against. clear empties the
 * panels and nulls those pointers, so build must run again before they are used. drawScreenTexts
 * reads FrontEndState together with the menus' visibility and a BattleOutcome to pick which texts
 * to draw.
 */
#include "shell/FrontEnd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace shell {

namespace {

constexpr std::uint32_t kPanelBody = 0xFFFFFFFFu;
constexpr std::uint32_t kPanelOutline = 0xFF808080u;
constexpr std::uint32_t kItemText = 0xFFD0D000u;
constexpr std::uint32_t kScreenText = 0xFFFFFF00u;

}  // namespace

render::MenuItem* addStyled(render::Menu& menu, GameAssets& assets, float x, float y, Style style,
                            std::string_view label, float width) {
    render::MenuItem* item = nullptr;
    // The styles differ only in body image, the two label colours and the two outline colours;
    // every style gets the same text colour after the switch.
    switch (style) {
        case Style::Caption:
            item = menu.addItem(x, y, width, kItemHeight, 0, 0, &assets.stone, &assets.smallFont, 0xFFFFFFFFu,
                                0xFFFFFFFFu, label);
            item->normalOutline = 0xFF808080u;
            item->hotOutline = 0xFF808080u;
            break;
        case Style::Button:
            item = menu.addItem(x, y, width, kItemHeight, 0, 0, &assets.stone2, &assets.smallFont,
                                0xFFFFFFFFu, 0xFFFFB050u, label);
            item->normalOutline = 0x80808080u;
            item->hotOutline = 0xFF604520u;
            break;
        case Style::Value:
            item = menu.addItem(x, y, width, kItemHeight, 0, 0, &assets.stone, &assets.smallFont, 0xFFDFDFDFu,
                                0xFFDFDFDFu, label);
            item->normalOutline = 0x80808080u;
            item->hotOutline = 0x80808080u;
            break;
    }
    item->textColour = kItemText;
    return item;
}

void setUpPanel(render::Menu& menu, GameAssets& assets, float x, float y, float w, float h) {
    menu.setPosition(x, y);
    menu.setSize(w, h);
    menu.setBodyImage(&assets.stone);
    menu.setColours(kPanelBody, kPanelOutline);
}

void drawTitleTexts(GameAssets& assets, int width) {
    const float cx = static_cast<float>(width / 2);
    assets.bigFont.draw(cx, 100, kScreenText, kTitleText, true);
    assets.smallFont.draw(cx, 150, kScreenText, kCaptionText, true);
}

void FrontEndState::setSelectedMapFile(std::string_view name) {
    // The name is cut to 255 characters so the terminator always fits: a 300-character name keeps
    // its first 255.
    const std::size_t n = std::min(name.size(), kMapFileBufferSize - 1);
    std::memcpy(selectedMapFile, name.data(), n);
    selectedMapFile[n] = '\0';
}

const char* difficultyName(int difficulty) {
    switch (difficulty) {
        case kDifficultyAverage:
            return "Average";
        case kDifficultyHard:
            return "Hard";
        // Any value other than Average or Hard, including out-of-range ones, reads as Easy.
        default:
            return "Easy";
    }
}

void FrontEndMenus::build(GameAssets& assets, int width, int height) {
    const int halfW = width / 2;
    const int halfH = height / 2;
    // Each panel is centred on the screen; a width of 800 puts the title panel at x 325.
    setUpPanel(title, assets, static_cast<float>(halfW - 75), static_cast<float>(halfH - 40), 150.0f, 80.0f);
    setUpPanel(skirmish, assets, static_cast<float>(halfW - 150), static_cast<float>(halfH - 70), 300.0f,
               140.0f);
    setUpPanel(pause, assets, static_cast<float>(halfW - 75), static_cast<float>(halfH - 40), 150.0f, 80.0f);

    // Captions sit at y -15, above the items, and are not kept, so no clicked item is ever
    // compared with them.
    addStyled(title, assets, 10, -15, Style::Caption, "Version 2.1.0");
    titleSkirmish = addStyled(title, assets, 10, 10, Style::Button, "Skirmish");
    titleCredits = addStyled(title, assets, 10, 30, Style::Button, "Credits");
    titleExit = addStyled(title, assets, 10, 50, Style::Button, "Exit");

    addStyled(skirmish, assets, 85, -15, Style::Caption, "Skirmish");
    battlefield = addStyled(skirmish, assets, 10, 20, Style::Button, "Battlefield");
    team = addStyled(skirmish, assets, 10, 40, Style::Button, "Team");
    weather = addStyled(skirmish, assets, 10, 80, Style::Button, "Weather");
    // Added after Weather although it sits above it; the row order on screen comes from the y
    // values.
    difficulty = addStyled(skirmish, assets, 10, 60, Style::Button, "Difficulty");
    start = addStyled(skirmish, assets, 160, 100, Style::Button, "Start");
    back = addStyled(skirmish, assets, 10, 100, Style::Button, "Back");
    // The initial labels must match FrontEndState's defaults (Allied, Easy, weather off), because
    // FrontEndFlow.cpp changes them only on a click; Map stays until a battlefield is chosen.
    battlefieldValue = addStyled(skirmish, assets, 160, 20, Style::Value, "Map");
    teamValue = addStyled(skirmish, assets, 160, 40, Style::Value, "Allied");
    difficultyValue = addStyled(skirmish, assets, 160, 60, Style::Value, "Easy");
    weatherValue = addStyled(skirmish, assets, 160, 80, Style::Value, "Off");

    addStyled(pause, assets, 10, -15, Style::Caption, "Paused");
    resume = addStyled(pause, assets, 10, 20, Style::Button, "Resume");
    nextTrack = addStyled(pause, assets, 10, 40, Style::Button, "Next Music Track");
    pauseExit = addStyled(pause, assets, 10, 60, Style::Button, "Exit");
}

void FrontEndMenus::clear() {
    title.clearItems();
    skirmish.clearItems();
    pause.clearItems();
    // Nulling the pointers lets showMapName's check skip a missing item, and a null pointer never
    // equals a clicked item.
    titleSkirmish = titleCredits = titleExit = nullptr;
    battlefield = team = weather = difficulty = start = back = nullptr;
    battlefieldValue = teamValue = difficultyValue = weatherValue = nullptr;
    resume = nextTrack = pauseExit = nullptr;
}

void FrontEndMenus::showMapName(const char* fileName) {
    if (!battlefieldValue)
        return;
    const std::size_t n = std::strlen(fileName);
    // Drops the last four characters: "dune.bfd" shows "dune", and a name of four or fewer
    // characters shows an empty label. fileName must not be null.
    battlefieldValue->setLabel(std::string_view(fileName, n > 4 ? n - 4 : 0));
}

void drawScreenTexts(const FrontEndState& state, const FrontEndMenus& menus, const BattleOutcome& outcome,
                     GameAssets& assets, int width, int height) {
    const float cx = static_cast<float>(width / 2);
    // The title texts also stay up behind the credits.
    if (menus.title.visible || menus.skirmish.visible || state.creditsShown) {
        drawTitleTexts(assets, width);
    } else {
        const bool playerAllied = state.team == kTeamAllied;
        // When both sides have lost, both words are drawn at the same spot; an abandoned battle
        // then writes DEFEAT over them.
        if (outcome.alliedLost)
            assets.bigFont.draw(cx, 100, kScreenText, playerAllied ? "DEFEAT" : "VICTORY", true);
        if (outcome.axisLost)
            assets.bigFont.draw(cx, 100, kScreenText, playerAllied ? "VICTORY" : "DEFEAT", true);
        if (state.battleAbandoned)
            assets.bigFont.draw(cx, 100, kScreenText, "DEFEAT", true);
        if (outcome.alliedLost || outcome.axisLost || state.battleAbandoned) {
            char line[64];
            std::snprintf(line, sizeof line, "Allied losses: %d", outcome.alliedLosses);
            assets.smallFont.draw(cx, 150, kScreenText, line, true);
            std::snprintf(line, sizeof line, "Axis losses: %d", outcome.axisLosses);
            assets.smallFont.draw(cx, 165, kScreenText, line, true);
            // %.20s caps the key name at 20 characters, so the line fits the 64-byte buffer.
            std::snprintf(line, sizeof line, "Press %.20s to continue", state.escapeName.c_str());
            assets.smallFont.draw(cx, 180, kScreenText, line, true);
        }
    }
    // The first branch runs whenever credits are shown, so this Press line never doubles the end
    // screen's.
    if (state.creditsShown) {
        // Each name is drawn in the medium font with its roles in the small font below it, grouped
        // around the vertical centre.
        const float cy = static_cast<float>(height / 2);
        char line[64];
        std::snprintf(line, sizeof line, "Press %.20s to continue", state.escapeName.c_str());
        assets.smallFont.draw(cx, 180, kScreenText, line, true);
        assets.mediumFont.draw(cx, cy - 65, kScreenText, kCreditsDesignName, true);
        assets.smallFont.draw(cx, cy - 45, kScreenText, "Design and Project Lead", true);
        assets.smallFont.draw(cx, cy - 30, kScreenText, "Graphics", true);
        assets.smallFont.draw(cx, cy - 15, kScreenText, "Programming", true);
        assets.mediumFont.draw(cx, cy + 15, kScreenText, kCreditsSoundName, true);
        assets.smallFont.draw(cx, cy + 35, kScreenText, "Sound Effects", true);
        assets.mediumFont.draw(cx, cy + 65, kScreenText, kCreditsMusicName, true);
        assets.smallFont.draw(cx, cy + 80, kScreenText, "Music", true);
    }
}

}  // namespace shell
