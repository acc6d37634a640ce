#pragma once
// State and handlers of the settings dialog, free of any window toolkit so that its behaviour is
// tested without a window. The view forwards clicks here and shows the check states it reads
// back.
#include <array>
#include <string>

#include "app/Config.h"

namespace configtool {

// Control identifiers of the dialog.
enum ControlId : int {
    kOk = 1,
    kCancel = 2,
    kDefaults = 3,
    kRes640x480 = 1000,
    kRes800x600 = 1001,
    kRes1024x768 = 1002,
    kBilinear = 1003,
    kCursorKeys = 1004,
    kFullscreen = 1005,
    kWsadKeys = 1006,
    kMusic = 1007,
};

class SettingsDialog {
  public:
    enum class Outcome { Open, Written, WriteFailed, Cancelled };

    explicit SettingsDialog(std::string configPath = app::kConfigFileName);

    // Shows the defaults, then whatever the settings file holds.
    void initialise();

    // The user clicked a control: automatic check boxes toggle themselves first, then the
    // control's handler runs. Clicks after the dialog closed are ignored.
    void click(int id);
    // Escape and the close box.
    void cancel();

    bool isChecked(int id) const;
    int width() const { return width_; }
    int height() const { return height_; }
    bool wsad() const { return wsad_; }
    Outcome outcome() const { return outcome_; }
    bool isOpen() const { return outcome_ == Outcome::Open; }

  private:
    void showDefaults();
    void setChecked(int id, bool on);
    void chooseResolution(int id, int width, int height);
    void chooseKeys(bool wsad);
    void confirm();

    std::string path_;
    int width_ = 800;
    int height_ = 600;
    // The fullscreen, bilinear and music values read from the file only decide the initial
    // checks; from then on the check boxes hold them. The key layout is written from here.
    bool wsad_ = true;
    std::array<bool, kMusic - kRes640x480 + 1> checks_{};  // buttons 1000..1007
    Outcome outcome_ = Outcome::Open;
};

}  // namespace configtool
