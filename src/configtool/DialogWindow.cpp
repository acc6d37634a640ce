#include "configtool/DialogWindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>

#include "configtool/Icon.h"
#include "configtool/Layout.h"

namespace configtool {

namespace {

// A frame with its caption set into the top line. It paints nothing inside and takes no
// events, so the controls it surrounds stay clickable whatever the creation order.
class GroupBox : public Fl_Widget {
  public:
    GroupBox(int x, int y, int w, int h, const char* caption) : Fl_Widget(x, y, w, h, caption) {
        align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
    }

  protected:
    void draw() override {
        fl_font(labelfont(), labelsize());
        const int textHeight = fl_height();
        const int lineY = y() + textHeight / 2;
        fl_draw_box(FL_ENGRAVED_FRAME, x(), lineY, w(), h() - (lineY - y()), color());
        const int textWidth = static_cast<int>(fl_width(label()));
        constexpr int kIndent = 6;
        constexpr int kGap = 2;
        fl_color(parent() ? parent()->color() : color());
        fl_rectf(x() + kIndent, y(), textWidth + 2 * kGap, textHeight);
        fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
        fl_draw(label(), x() + kIndent + kGap, y() + textHeight - fl_descent());
    }
};

// The default push button: a normal button with the heavier outer frame that marks the default,
// answering Enter unless another push button has the focus.
class DefaultButton : public Fl_Return_Button {
  public:
    using Fl_Return_Button::Fl_Return_Button;

  protected:
    void draw() override {
        Fl_Button::draw();
        fl_color(FL_FOREGROUND_COLOR);
        fl_rect(x(), y(), w(), h());
    }
};

// A push button that also answers Enter while it has the focus, so Enter on "Cancel" cancels
// rather than reaching the default button.
class PushButton : public Fl_Button {
  public:
    using Fl_Button::Fl_Button;

    int handle(int event) override {
        if (event == FL_KEYBOARD && Fl::focus() == this &&
            (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
            do_callback();
            return 1;
        }
        return Fl_Button::handle(event);
    }
};

// A radio button that is not automatic: clicking it only reports the click, and the dialog
// decides what is checked. Drawn as a sunken white disc with a dot when checked.
class RadioButton : public Fl_Button {
  public:
    RadioButton(int x, int y, int w, int h, const char* text) : Fl_Button(x, y, w, h, text) {
        box(FL_NO_BOX);
        down_box(FL_NO_BOX);
        align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    }

    // Held apart from the button's value, which flips while the mouse button is down.
    void setChecked(bool on) {
        if (checked_ != on) {
            checked_ = on;
            redraw();
        }
    }

  protected:
    void draw() override {
        constexpr int kDisc = 12;
        const int dx = x() + 1;
        const int dy = y() + (h() - kDisc) / 2;
        // Pressed-but-not-released shows as the grey face, as a pushed radio does.
        const bool pressed = Fl::pushed() == this;
        fl_color(FL_DARK3);
        fl_pie(dx, dy, kDisc, kDisc, 45, 225);
        fl_color(FL_WHITE);
        fl_pie(dx, dy, kDisc, kDisc, 225, 405);
        fl_color(FL_BLACK);
        fl_pie(dx + 1, dy + 1, kDisc - 2, kDisc - 2, 45, 225);
        fl_color(FL_BACKGROUND_COLOR);
        fl_pie(dx + 1, dy + 1, kDisc - 2, kDisc - 2, 225, 405);
        fl_color(pressed ? FL_BACKGROUND_COLOR : FL_WHITE);
        fl_pie(dx + 2, dy + 2, kDisc - 4, kDisc - 4, 0, 360);
        if (checked_) {
            fl_color(FL_BLACK);
            fl_pie(dx + 4, dy + 4, kDisc - 8, kDisc - 8, 0, 360);
        }
        const int textX = x() + kDisc + 5;
        draw_label(textX, y(), w() - (textX - x()), h());
        if (Fl::focus() == this) {
            draw_focus(FL_NO_BOX, textX - 2, y() + 1, w() - (textX - x()) + 2, h() - 2);
        }
    }

  private:
    bool checked_ = false;
};

Fl_Widget* makeControl(const ControlTemplate& c) {
    const PixelRect r = toPixels(c);
    switch (c.kind) {
        case ControlKind::DefaultButton:
            return new DefaultButton(r.x, r.y, r.w, r.h, c.text);
        case ControlKind::Button:
            return new PushButton(r.x, r.y, r.w, r.h, c.text);
        case ControlKind::GroupBox:
            return new GroupBox(r.x, r.y, r.w, r.h, c.text);
        case ControlKind::RadioButton:
            return new RadioButton(r.x, r.y, r.w, r.h, c.text);
        case ControlKind::CheckBox:
            return new Fl_Check_Button(r.x, r.y, r.w, r.h, c.text);
    }
    return nullptr;
}

}  // namespace

DialogWindow::DialogWindow(SettingsDialog& dialog)
    : dialog_(dialog), iconPixels32_(drawIcon(32)), iconPixels16_(drawIcon(16)) {
    icon32_ = std::make_unique<Fl_RGB_Image>(iconPixels32_.data(), 32, 32, 4);
    icon16_ = std::make_unique<Fl_RGB_Image>(iconPixels16_.data(), 16, 16, 4);

    const int width = unitsToPixelsX(kDialogWidthUnits);
    const int height = unitsToPixelsY(kDialogHeightUnits);
    window_ = std::make_unique<Fl_Double_Window>(width, height, kDialogTitle);
    for (const ControlTemplate& c : kControls) {
        Fl_Widget* widget = makeControl(c);
        if (c.id < 0) {
            continue;
        }
        // Every addressable control is a button of some kind.
        auto* button = static_cast<Fl_Button*>(widget);
        button->callback(onClick, this);
        buttons_.emplace_back(c.id, button);
    }
    window_->end();
    window_->callback(onClose, this);  // Escape and the close box
    window_->set_modal();
    window_->xclass("configtool");

    const Fl_RGB_Image* icons[] = {icon32_.get(), icon16_.get()};
    window_->icons(icons, 2);
}

// The window deletes its controls.
DialogWindow::~DialogWindow() = default;

void DialogWindow::runModal() {
    dialog_.initialise();
    refresh();
    // Centred on the screen, as desktop dialogs open.
    window_->position((Fl::w() - window_->w()) / 2, (Fl::h() - window_->h()) / 2);
    window_->show();
    while (window_->shown()) {
        Fl::wait();
    }
}

void DialogWindow::refresh() {
    for (const auto& [id, button] : buttons_) {
        if (auto* radio = dynamic_cast<RadioButton*>(button)) {
            radio->setChecked(dialog_.isChecked(id));
        } else if (id >= kRes640x480) {
            button->value(dialog_.isChecked(id) ? 1 : 0);
        }
    }
    if (!dialog_.isOpen()) {
        window_->hide();
    }
}

void DialogWindow::onClick(Fl_Widget* widget, void* self) {
    auto* view = static_cast<DialogWindow*>(self);
    for (const auto& [id, button] : view->buttons_) {
        if (button == widget) {
            view->dialog_.click(id);
            break;
        }
    }
    view->refresh();
}

void DialogWindow::onClose(Fl_Widget*, void* self) {
    auto* view = static_cast<DialogWindow*>(self);
    view->dialog_.cancel();
    view->refresh();
}

}  // namespace configtool
