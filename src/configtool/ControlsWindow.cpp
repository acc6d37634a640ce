/*
 * Shows the editor's bindings in a modal FLTK window and turns clicks, key presses and mouse
 * buttons into editor calls. A CaptureWindow routes every event through takeEvent first, so while
 * the editor waits for an input the key or button is bound instead of reaching a control. Every
 * widget shares the one onWidget callback, which calls the editor and then refresh. refresh
 * redraws every list row, the controller choice, the status line and the conflict answers from the
 * editor's state. runModal fills the list once and loops until the window hides, and it returns
 * true only after OK with a successful save.
 */
#include "configtool/ControlsWindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Hold_Browser.H>

#include <vector>

#include "platform/Keyboard.h"

namespace configtool {

namespace {

namespace L = controls_layout;

// FLTK's key to the virtual-key code the game reads; 0 for keys the game does not know.
int virtualKey(int key) {
    namespace vk = platform::vk;
    // Lower-case letters map to their upper-case code, so 'q' gives 'Q', and digits keep their
    // character code.
    if (key >= 'a' && key <= 'z')
        return key - 'a' + 'A';
    if (key >= '0' && key <= '9')
        return key;
    // Function keys map in order from vk::F1, so F5 gives vk::F1 + 4; keypad digits are offset the
    // same way from their own base.
    if (key >= FL_F + 1 && key <= FL_F + 12)
        return vk::F1 + (key - FL_F - 1);
    if (key >= FL_KP + '0' && key <= FL_KP + '9')
        return 0x60 + (key - FL_KP - '0');
    switch (key) {
        case ' ':
            return vk::Space;
        case FL_BackSpace:
            return vk::Back;
        case FL_Tab:
            return vk::Tab;
        case FL_Enter:
        case FL_KP_Enter:
            return vk::Return;
        case FL_Escape:
            return vk::Escape;
        case FL_Page_Up:
            return vk::Prior;
        case FL_Page_Down:
            return vk::Next;
        case FL_End:
            return vk::End;
        case FL_Home:
            return vk::Home;
        case FL_Left:
            return vk::Left;
        case FL_Up:
            return vk::Up;
        case FL_Right:
            return vk::Right;
        case FL_Down:
            return vk::Down;
        case FL_Insert:
            return vk::Insert;
        case FL_Delete:
            return vk::Delete;
        case FL_Shift_L:
            return vk::LShift;
        case FL_Shift_R:
            return vk::RShift;
        case FL_Control_L:
            return vk::LControl;
        case FL_Control_R:
            return vk::RControl;
        case FL_Alt_L:
            return 0xA4;
        case FL_Alt_R:
            return 0xA5;
        case FL_KP + '*':
            return 0x6A;
        case FL_KP + '+':
            return vk::Add;
        case FL_KP + '-':
            return vk::Subtract;
        case FL_KP + '.':
            return 0x6E;
        case FL_KP + '/':
            return 0x6F;
        // Keys not listed return 0, which takeEvent refuses while it keeps waiting.
        default:
            return 0;
    }
}

// Every controller input offered in the controller list, in its order.
const std::vector<input::PadInput>& padChoices() {
    // Built once on first use. Index 0 is the empty input shown as "none", then come the buttons,
    // then each axis with its minus and then its plus direction. Axes from LeftTrigger on get only
    // the plus direction. The Fl_Choice is filled in this order, so a choice index is an index
    // into this list.
    static const std::vector<input::PadInput> choices = [] {
        std::vector<input::PadInput> c;
        c.push_back({});
        for (int b = 0; b < platform::kPadButtonCount; ++b)
            c.push_back({input::PadInput::Kind::Button, b});
        for (int a = 0; a < platform::kPadAxisCount; ++a) {
            const bool trigger = a >= static_cast<int>(platform::PadAxis::LeftTrigger);
            if (!trigger)
                c.push_back({input::PadInput::Kind::AxisMinus, a});
            c.push_back({input::PadInput::Kind::AxisPlus, a});
        }
        return c;
    }();
    return choices;
}

}  // namespace

// Takes keys and mouse buttons while the editor waits for one, before any control sees them.
class ControlsWindow::CaptureWindow : public Fl_Double_Window {
  public:
    CaptureWindow(ControlsWindow& owner, int w, int h, const char* title)
        : Fl_Double_Window(w, h, title), owner_(owner) {}
    // Returning 1 stops FLTK from passing the event on, so a Space or a click while capturing does
    // not also press a button.
    int handle(int event) override {
        if (owner_.takeEvent(event))
            return 1;
        return Fl_Double_Window::handle(event);
    }

  private:
    ControlsWindow& owner_;
};

ControlsWindow::ControlsWindow(ControlsEditor& editor) : editor_(editor) {
    window_ = std::make_unique<CaptureWindow>(*this, L::kWidth, L::kHeight, "Velmora Controls");
    auto* caption = new Fl_Box(L::kListX, 5, L::kListW, 20,
                               "Choose an action, then the binding to change, then press the key or button.");
    caption->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    list_ = new Fl_Hold_Browser(L::kListX, L::kListY, L::kListW, L::kListH);
    // These are the widths for the first three of the four tab-separated fields of
    // ControlsEditor::row. The trailing 0 ends the array, and the controller field takes the
    // remaining width.
    static const int columns[] = {150, 130, 130, 0};
    list_->column_widths(columns);
    list_->column_char('\t');
    list_->textsize(11);
    list_->callback(onWidget, this);
    setKey1_ = new Fl_Button(L::kSetKey1X, L::kButtonsY, L::kButtonW, L::kButtonH, "Set key 1");
    setKey2_ = new Fl_Button(L::kSetKey2X, L::kButtonsY, L::kButtonW, L::kButtonH, "Set key 2");
    clear_ = new Fl_Button(L::kClearX, L::kButtonsY, L::kButtonW, L::kButtonH, "Clear keys");
    pad_ = new Fl_Choice(L::kControllerX + 70, L::kButtonsY, 140, L::kButtonH, "Controller:");
    for (const input::PadInput& p : padChoices()) {
        const std::string name =
            p.kind == input::PadInput::Kind::None ? "none" : input::padName(p, platform::PadFamily::Xbox);
        pad_->add(name.c_str(), 0, nullptr, nullptr, 0);
    }
    status_ = new Fl_Box(L::kListX, L::kStatusY, L::kListW, 24);
    status_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    take_ = new Fl_Button(L::kTakeX, L::kAnswersY, 120, L::kButtonH, "Give it here");
    keep_ = new Fl_Button(L::kKeepX, L::kAnswersY, 120, L::kButtonH, "Keep it there");
    restore_ = new Fl_Button(L::kRestoreX, L::kBottomY, 130, L::kButtonH, "Restore defaults");
    rumble_ = new Fl_Check_Button(L::kRumbleX, L::kBottomY, 180, L::kButtonH, "Controller rumble");
    ok_ = new Fl_Button(L::kOkX, L::kBottomY, 90, L::kButtonH, "OK");
    cancel_ = new Fl_Button(L::kCancelX, L::kBottomY, 90, L::kButtonH, "Cancel");
    for (Fl_Widget* w : std::initializer_list<Fl_Widget*>{setKey1_, setKey2_, clear_, pad_, take_, keep_,
                                                          restore_, rumble_, ok_, cancel_})
        w->callback(onWidget, this);
    window_->end();
    window_->callback(onWidget, this);  // Escape and the close box
    window_->set_modal();
    window_->xclass("configtool");
}

ControlsWindow::~ControlsWindow() = default;

bool ControlsWindow::runModal() {
    // Rows are added only here, and refresh later replaces their text, so the list keeps
    // kActionCount lines.
    for (int a = 0; a < input::kActionCount; ++a)
        list_->add(editor_.row(a).c_str());
    // Browser lines count from 1, so action a is line a + 1.
    list_->value(editor_.selected() + 1);
    statusText_ =
        editor_.problem().empty() ? std::string() : "controls.cfg could not be read: " + editor_.problem();
    refresh();
    window_->position((Fl::w() - window_->w()) / 2, (Fl::h() - window_->h()) / 2);
    window_->show();
    // The modal loop ends when any handler hides the window.
    while (window_->shown())
        Fl::wait();
    return confirmed_;
}

bool ControlsWindow::takeEvent(int event) {
    // Outside capture, every event goes on to FLTK's normal handling.
    if (!editor_.capturing() || editor_.selected() < 0)
        return false;
    // FL_SHORTCUT is handled too, since a key that the focused widget does not take comes back to
    // the window as a shortcut.
    if (event == FL_KEYDOWN || event == FL_SHORTCUT) {
        const int code = virtualKey(Fl::event_key());
        if (code == 0) {
            statusText_ = "That key cannot be used; press another.";
            refresh();
            return true;
        }
        // capture ends the capture and may leave a conflict pending, which refresh then shows.
        editor_.capture({input::DeviceInput::Kind::Key, code});
        refresh();
        return true;
    }
    // Left and right clicks anywhere in the window, buttons included, become the binding; other
    // mouse buttons pass through.
    if (event == FL_PUSH && (Fl::event_button() == FL_LEFT_MOUSE || Fl::event_button() == FL_RIGHT_MOUSE)) {
        editor_.capture({input::DeviceInput::Kind::Mouse,
                         Fl::event_button() == FL_LEFT_MOUSE ? input::kMouseLeft : input::kMouseRight});
        refresh();
        return true;
    }
    return false;
}

void ControlsWindow::refresh() {
    for (int a = 0; a < input::kActionCount; ++a)
        list_->text(a + 1, editor_.row(a).c_str());
    const input::ActionBinding& b = editor_.controls().bindings[editor_.selected()];
    const auto& choices = padChoices();
    // The choice shows the entry equal to the selected action's controller binding. This also sets
    // the choice back after a controller pick that raised a conflict.
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (choices[i] == b.pad)
            pad_->value(static_cast<int>(i));
    }
    rumble_->value(editor_.controls().rumble ? 1 : 0);
    const bool conflict = editor_.conflictPending();
    std::string text = statusText_;
    // The capture prompt wins over the conflict question, which in turn wins over statusText_.
    if (editor_.capturing())
        text = std::string("Press the new key or mouse button for \"") +
               input::actionInfo(static_cast<input::Action>(editor_.selected())).label + "\".";
    else if (conflict)
        text = editor_.conflictText();
    status_->copy_label(text.c_str());
    // The two answer buttons are visible only while a conflict waits.
    if (conflict) {
        take_->show();
        keep_->show();
    } else {
        take_->hide();
        keep_->hide();
    }
    window_->redraw();
}

void ControlsWindow::onWidget(Fl_Widget* widget, void* self) {
    auto* view = static_cast<ControlsWindow*>(self);
    ControlsEditor& e = view->editor_;
    // Messages last until the next widget event.
    view->statusText_.clear();
    if (widget == view->window_.get()) {
        view->window_->hide();  // Cancel: nothing written
        return;
    }
    if (widget == view->list_) {
        // value() is 0 when no line is selected, and then the selection stays as it is.
        if (view->list_->value() > 0)
            e.select(view->list_->value() - 1);
    } else if (widget == view->setKey1_) {
        e.startCapture(ControlsEditor::kFirstKey);
    } else if (widget == view->setKey2_) {
        e.startCapture(ControlsEditor::kSecondKey);
    } else if (widget == view->clear_) {
        // Key 2 is cleared before key 1: clearing key 1 first would move key 2 into key 1, and the
        // following clear of key 2 would leave it there.
        e.clear(ControlsEditor::kSecondKey);
        e.clear(ControlsEditor::kFirstKey);
    } else if (widget == view->pad_) {
        const int i = view->pad_->value();
        if (i == 0) {
            e.clear(ControlsEditor::kController);
        } else if (i > 0 && i < static_cast<int>(padChoices().size())) {
            // A pick from the list goes through the same capture path as a key press, so it gets
            // the same clash check against actions of its group.
            e.startCapture(ControlsEditor::kController);
            e.capturePad(padChoices()[static_cast<std::size_t>(i)]);
        }
    } else if (widget == view->take_) {
        e.takeOver();
    } else if (widget == view->keep_) {
        e.keepOld();
    } else if (widget == view->restore_) {
        e.restoreDefaults();
    } else if (widget == view->rumble_) {
        e.setRumble(view->rumble_->value() != 0);
    } else if (widget == view->ok_) {
        // A failed save keeps the window open with the message, and confirmed_ stays false.
        if (!e.save()) {
            view->statusText_ = "controls.cfg could not be written.";
            view->refresh();
            return;
        }
        view->confirmed_ = true;
        view->window_->hide();
        return;
    } else if (widget == view->cancel_) {
        // Cancel writes nothing, and runModal returns false.
        view->window_->hide();
        return;
    }
    view->refresh();
}

}  // namespace configtool
