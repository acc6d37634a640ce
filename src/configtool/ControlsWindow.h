#pragma once
// The Controls window of the settings dialog, built with FLTK: the actions in a list with their
// bindings; buttons to bind the chosen action's first or second key (or mouse button) and its
// controller input; the conflict line with its two answers; "Restore defaults", "Rumble", OK and
// Cancel. Everything it does goes through the ControlsEditor.
#include <memory>

#include "configtool/ControlsEditor.h"

class Fl_Box;
class Fl_Button;
class Fl_Check_Button;
class Fl_Choice;
class Fl_Double_Window;
class Fl_Hold_Browser;
class Fl_Widget;

namespace configtool {

// Where the controls are, in pixels, so the end-to-end test can click them as a person would.
namespace controls_layout {
inline constexpr int kWidth = 560;
inline constexpr int kHeight = 430;
inline constexpr int kListX = 10, kListY = 30, kListW = 540, kListH = 250;
inline constexpr int kRowHeight = 13;  // the list's text size 11 plus its line spacing
inline constexpr int kFirstRowCentre = kListY + 8;
inline constexpr int kButtonsY = 290;
inline constexpr int kSetKey1X = 10, kSetKey2X = 120, kClearX = 230, kControllerX = 340;
inline constexpr int kButtonW = 100, kButtonH = 24;
inline constexpr int kStatusY = 325;
inline constexpr int kAnswersY = 355;
inline constexpr int kTakeX = 10, kKeepX = 140;
inline constexpr int kBottomY = 395;
inline constexpr int kRestoreX = 10, kRumbleX = 150, kOkX = 360, kCancelX = 460;
}  // namespace controls_layout

class ControlsWindow {
  public:
    explicit ControlsWindow(ControlsEditor& editor);
    ~ControlsWindow();
    ControlsWindow(const ControlsWindow&) = delete;
    ControlsWindow& operator=(const ControlsWindow&) = delete;

    // Shows the window and returns once it has closed: true after OK, false after Cancel.
    bool runModal();

  private:
    class CaptureWindow;
    static void onWidget(Fl_Widget* widget, void* self);
    void refresh();
    bool takeEvent(int event);

    ControlsEditor& editor_;
    std::unique_ptr<CaptureWindow> window_;  // owns the controls
    Fl_Hold_Browser* list_ = nullptr;
    Fl_Button* setKey1_ = nullptr;
    Fl_Button* setKey2_ = nullptr;
    Fl_Button* clear_ = nullptr;
    Fl_Choice* pad_ = nullptr;
    Fl_Box* status_ = nullptr;
    Fl_Button* take_ = nullptr;
    Fl_Button* keep_ = nullptr;
    Fl_Button* restore_ = nullptr;
    Fl_Check_Button* rumble_ = nullptr;
    Fl_Button* ok_ = nullptr;
    Fl_Button* cancel_ = nullptr;
    bool confirmed_ = false;
    std::string statusText_;
};

}  // namespace configtool
