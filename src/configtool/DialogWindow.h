#pragma once
// The desktop window of the settings dialog, built with FLTK. It only lays out the controls,
// forwards clicks to the dialog state and shows the check states it reads back.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "configtool/SettingsDialog.h"

class Fl_Button;
class Fl_Double_Window;
class Fl_RGB_Image;
class Fl_Widget;

namespace configtool {

class DialogWindow {
  public:
    explicit DialogWindow(SettingsDialog& dialog);
    ~DialogWindow();
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    // Initialises the dialog state, shows the window and returns once it has closed.
    void runModal();

  private:
    static void onClick(Fl_Widget* widget, void* self);
    static void onClose(Fl_Widget* widget, void* self);
    void refresh();

    SettingsDialog& dialog_;
    std::vector<std::uint8_t> iconPixels32_;
    std::vector<std::uint8_t> iconPixels16_;
    std::unique_ptr<Fl_RGB_Image> icon32_;
    std::unique_ptr<Fl_RGB_Image> icon16_;
    std::unique_ptr<Fl_Double_Window> window_;  // owns the controls
    std::vector<std::pair<int, Fl_Button*>> buttons_;
};

}  // namespace configtool
