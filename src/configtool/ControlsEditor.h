#pragma once
// State and handlers of the settings dialog's Controls window, free of any window toolkit: the
// actions with their bindings, binding a new key, mouse button or controller input to the chosen
// action, conflicts shown and resolved by the user, restoring the defaults, and saving.
#include <optional>
#include <string>

#include "input/Bindings.h"

namespace configtool {

class ControlsEditor {
  public:
    // Which of an action's three bindings a new input goes to.
    enum Slot : int { kFirstKey = 0, kSecondKey = 1, kController = 2 };

    ControlsEditor(std::string path, input::Controls defaults);

    // Reads the bindings file; a file that cannot be read leaves the defaults and `problem()`.
    void load();
    const std::string& problem() const { return problem_; }

    // One line per action: its name, its keys and mouse buttons, its controller input.
    std::string row(int action) const;

    void select(int action);
    int selected() const { return selected_; }

    // The next key or button pressed goes into `slot` of the selected action.
    void startCapture(Slot slot);
    bool capturing() const { return capturing_; }
    void cancelCapture() { capturing_ = false; }
    // A key or mouse button while capturing (a controller input for the controller slot).
    void capture(const input::DeviceInput& in);
    void capturePad(const input::PadInput& in);

    // The input just captured is already bound to another action that acts at the same time:
    // nothing has changed yet, and the user decides.
    bool conflictPending() const { return pending_.has_value(); }
    std::string conflictText() const;
    // The new action takes the input and the other action loses it.
    void takeOver();
    // Nothing changes.
    void keepOld() { pending_.reset(); }

    void clear(Slot slot);
    void restoreDefaults();
    void setRumble(bool on) { controls_.rumble = on; }

    const input::Controls& controls() const { return controls_; }
    const input::Controls& defaults() const { return defaults_; }
    // Writes the file (only what differs from the defaults). False when it could not be written.
    bool save() const;

  private:
    struct Pending {
        int action;  // gets the input
        int other;   // holds it now
        Slot slot;
        input::DeviceInput device;
        input::PadInput pad;
    };
    void assign(int action, Slot slot, const input::DeviceInput& device, const input::PadInput& pad);

    std::string path_;
    input::Controls defaults_;
    input::Controls controls_;
    std::string problem_;
    int selected_ = 0;
    bool capturing_ = false;
    Slot slot_ = kFirstKey;
    std::optional<Pending> pending_;
};

// How the window names an input.
std::string inputName(const input::DeviceInput& in);

}  // namespace configtool
