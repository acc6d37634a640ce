#pragma once
// The front end of the game: which screen is up, the three menu panels with their items, the
// difficulty table and the title, end and credits texts.
#include <cstdint>
#include <string>
#include <string_view>

#include "render/Menu.h"
#include "shell/Assets.h"

namespace shell {

constexpr int kTeamAllied = 0;
constexpr int kTeamAxis = 1;
constexpr int kDifficultyEasy = 0;
constexpr int kDifficultyAverage = 1;
constexpr int kDifficultyHard = 2;

// Capacity of the chosen battlefield's file name, terminator included.
constexpr std::size_t kMapFileBufferSize = 256;

struct FrontEndState {
    bool creditsShown = false;
    bool battleAbandoned = false;
    bool mouseSuppressed = false;  // the left button is ignored until it is released
    int team = kTeamAllied;
    int difficulty = kDifficultyEasy;
    bool weatherEnabled = false;
    char selectedMapFile[kMapFileBufferSize] = {};
    // The name of what leaves the end and credits screens, as "Press ... to continue" shows it:
    // the Escape key, or the controller's button while a controller is in use.
    std::string escapeName = "ESC";

    // Copies a file name, cut to the buffer; the buffer is never overrun.
    void setSelectedMapFile(std::string_view name);
};

const char* difficultyName(int difficulty);

// The look of the menus' items: a caption, a button that lights up under the cursor, a value.
enum class Style { Caption, Button, Value };
inline constexpr float kItemWidth = 130.0f;
inline constexpr float kItemHeight = 15.0f;
render::MenuItem* addStyled(render::Menu& menu, GameAssets& assets, float x, float y, Style style,
                            std::string_view label, float width = kItemWidth);
// A panel at (x, y) of w × h with the stone body and the menus' colours.
void setUpPanel(render::Menu& menu, GameAssets& assets, float x, float y, float w, float h);
// The item clicked in a panel this frame, or none. The hit test runs every frame so the item
// under the cursor draws hot.
render::MenuItem* clickedItem(render::Menu& menu, const input::InputDevices& input);
// "VELMORA" and the caption line, as the title screens show them.
void drawTitleTexts(GameAssets& assets, int width);

// The three panels. Item pointers point into the panels and stay valid until clear().
struct FrontEndMenus {
    render::Menu title;
    render::Menu skirmish;
    render::Menu pause;

    render::MenuItem* titleSkirmish = nullptr;
    render::MenuItem* titleCredits = nullptr;
    render::MenuItem* titleExit = nullptr;

    render::MenuItem* battlefield = nullptr;
    render::MenuItem* team = nullptr;
    render::MenuItem* weather = nullptr;
    render::MenuItem* difficulty = nullptr;
    render::MenuItem* start = nullptr;
    render::MenuItem* back = nullptr;
    render::MenuItem* battlefieldValue = nullptr;
    render::MenuItem* teamValue = nullptr;
    render::MenuItem* difficultyValue = nullptr;
    render::MenuItem* weatherValue = nullptr;

    render::MenuItem* resume = nullptr;
    render::MenuItem* nextTrack = nullptr;
    render::MenuItem* pauseExit = nullptr;

    // Places the panels for a screen of width × height, gives them the stone and adds every
    // item with its style. The items keep pointers to the assets' images and small font.
    void build(GameAssets& assets, int width, int height);
    // Frees the items of the title, skirmish and pause panels, in that order.
    void clear();

    bool anyShown() const { return title.visible || skirmish.visible || pause.visible; }

    // The battlefield value shows the file name without its last four characters (".bfd").
    void showMapName(const char* fileName);
};

// Who has lost, as the end texts read it.
struct BattleOutcome {
    bool alliedLost = false;
    bool axisLost = false;
    int alliedLosses = 0;
    int axisLosses = 0;
};

// Title and credits texts while the title, the skirmish screen or the credits are up; the end
// texts otherwise, once a side has lost or the battle was abandoned.
void drawScreenTexts(const FrontEndState& state, const FrontEndMenus& menus, const BattleOutcome& outcome,
                     GameAssets& assets, int width, int height);

// Lines the title and credits screens show.
inline constexpr const char* kTitleText = "VELMORA";
inline constexpr const char* kCaptionText = "Infantry battles, side by side";
inline constexpr const char* kCreditsDesignName = "The Velmora Team";
inline constexpr const char* kCreditsSoundName = "Velmora Sound Workshop";
inline constexpr const char* kCreditsMusicName = "Velmora Music Workshop";

}  // namespace shell
