/*
 * Keeps the edited bindings for the Controls window. Inputs arrive through capture or capturePad
 * after startCapture, and assign either writes them into controls_ or parks the change in pending_
 * when another action of the same group already uses the input. The parked change then waits for
 * takeOver or keepOld. Key slots are kept packed, so the first slot fills before the second. The
 * defaults are held apart so that restoreDefaults and save can use them.
 */
#include "configtool/ControlsEditor.h"

namespace configtool {

using input::ActionBinding;
using input::DeviceInput;
using input::PadInput;

std::string inputName(const DeviceInput& in) {
    switch (in.kind) {
        case DeviceInput::Kind::Key:
            return input::keyName(in.code);
        case DeviceInput::Kind::Mouse:
            // Any mouse code other than kMouseRight is named as the left button.
            return in.code == input::kMouseRight ? "Right mouse button" : "Left mouse button";
        case DeviceInput::Kind::None:
            break;
    }
    return "-";
}

ControlsEditor::ControlsEditor(std::string path, input::Controls defaults)
    : path_(std::move(path)), defaults_(defaults), controls_(defaults) {}

void ControlsEditor::load() {
    controls_ = input::readControls(path_, defaults_, problem_);
}

// Fields are separated by tabs to match the list's column character, and controller inputs are
// always named with the Xbox family.
std::string ControlsEditor::row(int action) const {
    const ActionBinding& b = controls_.bindings[action];
    std::string text = input::actionInfo(static_cast<input::Action>(action)).label;
    text += '\t' + inputName(b.device[0]) + '\t' + inputName(b.device[1]) + '\t';
    text += b.pad.kind == PadInput::Kind::None ? "-" : input::padName(b.pad, platform::PadFamily::Xbox);
    return text;
}

// An out-of-range action keeps the old selection, but capture and any pending conflict are still
// dropped.
void ControlsEditor::select(int action) {
    if (action >= 0 && action < input::kActionCount)
        selected_ = action;
    capturing_ = false;
    pending_.reset();
}

void ControlsEditor::startCapture(Slot slot) {
    pending_.reset();
    slot_ = slot;
    capturing_ = true;
}

void ControlsEditor::capture(const DeviceInput& in) {
    // Key and mouse input is ignored while the controller slot waits; capturePad ignores
    // controller input for the key slots in the same way.
    if (!capturing_ || slot_ == kController || in.kind == DeviceInput::Kind::None)
        return;
    capturing_ = false;
    assign(selected_, slot_, in, {});
}

void ControlsEditor::capturePad(const PadInput& in) {
    if (!capturing_ || slot_ != kController || in.kind == PadInput::Kind::None)
        return;
    capturing_ = false;
    assign(selected_, slot_, {}, in);
}

// Only actions of the same group can clash, and a key slot clashes with either of the other
// action's key slots. The first clashing action found is stored in pending_, and the binding is
// left untouched.
void ControlsEditor::assign(int action, Slot slot, const DeviceInput& device, const PadInput& pad) {
    const input::ActionGroup group = input::actionInfo(static_cast<input::Action>(action)).group;
    for (int other = 0; other < input::kActionCount; ++other) {
        if (other == action || input::actionInfo(static_cast<input::Action>(other)).group != group)
            continue;
        const ActionBinding& b = controls_.bindings[other];
        const bool clash =
            slot == kController ? b.pad == pad : (b.device[0] == device || b.device[1] == device);
        if (clash) {
            pending_ = Pending{action, other, slot, device, pad};
            return;
        }
    }
    ActionBinding& b = controls_.bindings[action];
    if (slot == kController) {
        b.pad = pad;
        return;
    }
    // The same input in the action's other key slot moves here.
    DeviceInput& otherSlot = b.device[slot == kFirstKey ? 1 : 0];
    if (otherSlot == device)
        otherSlot = {};
    b.device[slot] = device;
    // Keeps the first slot filled first: setting only key 2 to Space on an action with no keys
    // ends with Space in key 1 and key 2 empty.
    if (b.device[0].kind == DeviceInput::Kind::None && b.device[1].kind != DeviceInput::Kind::None)
        std::swap(b.device[0], b.device[1]);
}

std::string ControlsEditor::conflictText() const {
    if (!pending_)
        return {};
    const std::string name = pending_->slot == kController
                                 ? input::padName(pending_->pad, platform::PadFamily::Xbox)
                                 : inputName(pending_->device);
    return name + " is already \"" + input::actionInfo(static_cast<input::Action>(pending_->other)).label +
           "\". Give it to \"" + input::actionInfo(static_cast<input::Action>(pending_->action)).label +
           "\"?";
}

void ControlsEditor::takeOver() {
    if (!pending_)
        return;
    // The copy is taken and pending_ cleared before assign, since assign may find a further clash
    // in the same group and set pending_ again, which asks the user once more.
    const Pending p = *pending_;
    pending_.reset();
    ActionBinding& other = controls_.bindings[p.other];
    if (p.slot == kController) {
        other.pad = {};
    } else {
        for (DeviceInput& d : other.device) {
            if (d == p.device)
                d = {};
        }
        // Packs the losing action's remaining key into its first slot.
        if (other.device[0].kind == DeviceInput::Kind::None)
            std::swap(other.device[0], other.device[1]);
    }
    assign(p.action, p.slot, p.device, p.pad);
}

void ControlsEditor::clear(Slot slot) {
    pending_.reset();
    capturing_ = false;
    ActionBinding& b = controls_.bindings[selected_];
    if (slot == kController) {
        b.pad = {};
        return;
    }
    b.device[slot] = {};
    if (b.device[0].kind == DeviceInput::Kind::None)
        std::swap(b.device[0], b.device[1]);
}

void ControlsEditor::restoreDefaults() {
    pending_.reset();
    capturing_ = false;
    controls_ = defaults_;
}

bool ControlsEditor::save() const {
    return input::writeControls(path_, controls_, defaults_);
}

}  // namespace configtool
