/*
 * Holds the settings dialog's chosen values and check states and turns clicks into changes of
 * them. The constructor and initialise both start from the defaults, and initialise then applies
 * what the settings file holds. While the outcome is Open, click routes each control to its
 * handler. OK builds the values from width_, height_, wsad_ and three check boxes and writes them.
 * Cancel records Cancelled, and either way later clicks are ignored.
 */
#include "configtool/SettingsDialog.h"

#include <utility>

namespace configtool {

namespace {

// Only ids 1000..1007 have a slot in checks_, so isChecked answers false for OK, Cancel or
// Defaults instead of indexing outside the array.
bool isCheckButton(int id) {
    return id >= kRes640x480 && id <= kMusic;
}

}  // namespace

// The checks match width_, height_ and wsad_ from the start, even if initialise is never called.
SettingsDialog::SettingsDialog(std::string configPath) : path_(std::move(configPath)) {
    showDefaults();
}

// outcome_ is left alone, so clicking Defaults keeps the dialog open and writes nothing until OK.
void SettingsDialog::showDefaults() {
    width_ = 800;
    height_ = 600;
    wsad_ = true;
    setChecked(kRes640x480, false);
    setChecked(kRes800x600, true);
    setChecked(kRes1024x768, false);
    setChecked(kBilinear, true);
    setChecked(kFullscreen, true);
    setChecked(kCursorKeys, false);
    setChecked(kWsadKeys, true);
    setChecked(kMusic, true);
}

void SettingsDialog::initialise() {
    showDefaults();
    // A missing or unreadable file reads as the defaults, which change nothing below.
    const app::ConfigValues v = app::readConfigValues(path_);
    width_ = v.width;
    height_ = v.height;
    // For example, a file holding 640 and 480 moves the check from "800x600" to "640x480", while
    // width_ and height_ already hold the values read.
    if (width_ == 640 && height_ == 480) {
        setChecked(kRes800x600, false);
        setChecked(kRes640x480, true);
    }
    if (width_ == 1024 && height_ == 768) {
        setChecked(kRes800x600, false);
        setChecked(kRes1024x768, true);
    }
    // Any other pair keeps "800x600" checked but is written back as read.
    if (!v.bilinear) {
        setChecked(kBilinear, false);
    }
    if (!v.fullscreen) {
        setChecked(kFullscreen, false);
    }
    if (!v.wsad) {
        // chooseKeys sets wsad_ and both key radio buttons together, so they cannot disagree.
        chooseKeys(false);
    }
    if (!v.music) {
        setChecked(kMusic, false);
    }
}

// The slot is the id minus 1000, so kMusic (1007) reads slot 7.
bool SettingsDialog::isChecked(int id) const {
    return isCheckButton(id) && checks_[static_cast<std::size_t>(id - kRes640x480)];
}

void SettingsDialog::setChecked(int id, bool on) {
    checks_[static_cast<std::size_t>(id - kRes640x480)] = on;
}

// Once OK or Cancel has set an outcome, nothing here can change the values or the outcome again.
void SettingsDialog::click(int id) {
    if (!isOpen()) {
        return;
    }
    switch (id) {
        case kOk:
            confirm();
            break;
        case kCancel:
            cancel();
            break;
        case kDefaults:
            showDefaults();
            break;
        case kRes640x480:
            chooseResolution(id, 640, 480);
            break;
        case kRes800x600:
            chooseResolution(id, 800, 600);
            break;
        case kRes1024x768:
            chooseResolution(id, 1024, 768);
            break;
        case kCursorKeys:
            chooseKeys(false);
            break;
        case kWsadKeys:
            chooseKeys(true);
            break;
        case kBilinear:
        case kFullscreen:
        case kMusic:
            // The dialog flips its own copy of the check, so isChecked and the value written at OK
            // follow each click.
            setChecked(id, !isChecked(id));
            break;
        default:
            break;
    }
}

// Exactly one resolution radio button stays checked: the one whose id was passed.
void SettingsDialog::chooseResolution(int id, int width, int height) {
    width_ = width;
    height_ = height;
    setChecked(kRes640x480, id == kRes640x480);
    setChecked(kRes800x600, id == kRes800x600);
    setChecked(kRes1024x768, id == kRes1024x768);
}

void SettingsDialog::chooseKeys(bool wsad) {
    wsad_ = wsad;
    setChecked(kCursorKeys, !wsad);
    setChecked(kWsadKeys, wsad);
}

// Width, height and key layout come from the fields, while fullscreen, bilinear and music come
// from the current check states.
void SettingsDialog::confirm() {
    app::ConfigValues v;
    v.width = width_;
    v.height = height_;
    v.fullscreen = isChecked(kFullscreen);
    v.bilinear = isChecked(kBilinear);
    v.wsad = wsad_;
    v.music = isChecked(kMusic);
    // The dialog closes either way; the outcome tells the program whether to report failure.
    outcome_ = app::writeConfigValues(v, path_) ? Outcome::Written : Outcome::WriteFailed;
}

// The check keeps a Written or WriteFailed outcome from being replaced by Cancelled after OK.
void SettingsDialog::cancel() {
    if (isOpen()) {
        outcome_ = Outcome::Cancelled;
    }
}

}  // namespace configtool
