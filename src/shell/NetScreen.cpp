/*
 * Lays out the single network panel for the host form, the join form or the lobby, and turns
 * clicks on it back into what they ask for. Each show call empties the panel and the slot list,
 * then adds captions, buttons and values at fixed panel coordinates. Every item that answers a
 * click is paired with its Choice in slots_, so click only knows items from the latest layout.
 * build must run first: it keeps the assets items are styled with, and the show calls do nothing
 * without them.
 */
#include "shell/NetScreen.h"

#include "shell/FrontEnd.h"

namespace shell {

namespace {

constexpr float kPanelWidth = 320.0f;
constexpr float kPanelHeight = 250.0f;
constexpr float kValueX = 160.0f;
constexpr float kWideWidth = 300.0f;

const char* sideName(int side) {
    return side == 0 ? "Allied" : "Axis";
}

// The field being typed in gets a trailing underscore as its cursor: "Ann" while editing shows
// "Ann_".
std::string shownField(const std::string& text, bool editing) {
    return editing ? text + "_" : text;
}

// Strips ".bfd" only from names longer than four characters, so "hill.bfd" shows "hill", ".bfd"
// alone stays as it is, and any other extension is kept.
std::string withoutExtension(const std::string& file) {
    return file.size() > 4 && file.compare(file.size() - 4, 4, ".bfd") == 0 ? file.substr(0, file.size() - 4)
                                                                            : file;
}

}  // namespace

void NetScreen::build(GameAssets& assets, int width, int height) {
    assets_ = &assets;
    // Width is halved as an integer before the cast; at 800 x 600 the panel's left edge is 400 -
    // 160 = 240 and its top 300 - 90 = 210.
    setUpPanel(panel, assets, static_cast<float>(width / 2) - kPanelWidth / 2,
               static_cast<float>(height / 2) - 90.0f, kPanelWidth, kPanelHeight);
    panel.visible = false;
}

void NetScreen::clear() {
    panel.clearItems();
    slots_.clear();
    mode_ = Mode::Hidden;
    panel.visible = false;
}

void NetScreen::hide() {
    clear();
}

// A width of 0 or less falls back to kItemWidth; only items with a Choice other than None go into
// slots_, so captions, rows and the status line never answer a click.
render::MenuItem* NetScreen::add(float x, float y, int style, const std::string& label, Choice choice,
                                 float width) {
    render::MenuItem* item =
        addStyled(panel, *assets_, x, y, static_cast<Style>(style), label, width > 0 ? width : kItemWidth);
    if (choice != Choice::None)
        slots_.push_back({item, choice});
    return item;
}

void NetScreen::addStatus(float y, const std::string& status) {
    // An empty status adds no item at all.
    if (!status.empty())
        add(10, y, static_cast<int>(Style::Caption), status, Choice::None, kWideWidth);
}

void NetScreen::showForm(Mode mode, const NetForm& form, Field editing, const std::string& status) {
    // Before build, assets_ is null and the panel, its items and the mode stay as they were.
    if (!assets_)
        return;
    panel.clearItems();
    slots_.clear();
    mode_ = mode;
    panel.visible = true;
    constexpr int kCaption = static_cast<int>(Style::Caption);
    constexpr int kButton = static_cast<int>(Style::Button);
    constexpr int kValue = static_cast<int>(Style::Value);
    if (mode == Mode::Host) {
        add(95, -15, kCaption, "Host a battle", Choice::None);
        // A setting's label and its value carry the same Choice, so clicking either one acts on
        // that setting.
        add(10, 20, kButton, "Battlefield", Choice::Battlefield);
        add(kValueX, 20, kValue, withoutExtension(form.battlefield), Choice::Battlefield);
        add(10, 40, kButton, "Side", Choice::Side);
        add(kValueX, 40, kValue, sideName(form.side), Choice::Side);
        add(10, 60, kButton, "Difficulty", Choice::Difficulty);
        add(kValueX, 60, kValue, difficultyName(form.difficulty), Choice::Difficulty);
        add(10, 80, kButton, "Weather", Choice::Weather);
        add(kValueX, 80, kValue, form.weather ? "On" : "Off", Choice::Weather);
        add(10, 100, kButton, "Name", Choice::EditName);
        add(kValueX, 100, kValue, shownField(form.name, editing == Field::Name), Choice::EditName);
        add(10, 120, kButton, "Port", Choice::EditPort);
        add(kValueX, 120, kValue, shownField(form.hostPort, editing == Field::Port), Choice::EditPort);
        add(10, 150, kButton, "Back", Choice::Back);
        add(kValueX, 150, kButton, "Host", Choice::Host);
        addStatus(180, status);
    } else {
        add(95, -15, kCaption, "Join a battle", Choice::None);
        add(10, 20, kButton, "Address", Choice::EditAddress);
        add(kValueX, 20, kValue, shownField(form.address, editing == Field::Address), Choice::EditAddress);
        add(10, 40, kButton, "Port", Choice::EditPort);
        add(kValueX, 40, kValue, shownField(form.port, editing == Field::Port), Choice::EditPort);
        add(10, 60, kButton, "Name", Choice::EditName);
        add(kValueX, 60, kValue, shownField(form.name, editing == Field::Name), Choice::EditName);
        add(10, 80, kButton, "Side", Choice::Side);
        add(kValueX, 80, kValue, sideName(form.side), Choice::Side);
        add(10, 110, kButton, "Back", Choice::Back);
        add(kValueX, 110, kButton, "Join", Choice::Join);
        addStatus(140, status);
    }
}

void NetScreen::showLobby(const LobbyView& lobby, const std::string& status) {
    if (!assets_)
        return;
    panel.clearItems();
    slots_.clear();
    mode_ = Mode::Lobby;
    panel.visible = true;
    constexpr int kCaption = static_cast<int>(Style::Caption);
    constexpr int kButton = static_cast<int>(Style::Button);
    constexpr int kValue = static_cast<int>(Style::Value);
    add(10, -15, kCaption, lobby.caption, Choice::None, kWideWidth);
    // Rows start at y 15 and step 17 apart: the third row sits at 49.
    float y = 15.0f;
    for (const LobbyRow& row : lobby.rows) {
        add(10, y, kValue, row.you ? row.name + " (you)" : row.name, Choice::None, 160.0f);
        add(175, y, kValue, sideName(row.side), Choice::None, 60.0f);
        add(240, y, kValue, row.ready ? "Ready" : "-", Choice::None, 70.0f);
        y += 17.0f;
    }
    add(10, 160, kButton, "Side", Choice::Side);
    // The host gets Start only once canStart holds; a joining player gets the Ready toggle only
    // once it has the battlefield, and otherwise a plain waiting note with no Choice.
    if (lobby.host) {
        if (lobby.canStart)
            add(kValueX, 160, kButton, "Start", Choice::Start);
        else
            add(kValueX, 160, kValue, "Waiting for players", Choice::None);
    } else if (lobby.canReady) {
        render::MenuItem* ready =
            add(kValueX, 160, kButton, lobby.ready ? "Ready: yes" : "Ready: no", Choice::Ready);
        // The item's switchedOn flag follows the player's own ready mark, alongside its label.
        ready->switchedOn = lobby.ready;
    } else {
        add(kValueX, 160, kValue, "Waiting for the battlefield", Choice::None);
    }
    add(10, 180, kButton, "Leave", Choice::Leave);
    addStatus(210, status);
}

// A linear search of slots_ by pointer; a null item or one that has no slot in the current layout
// yields None.
NetScreen::Choice NetScreen::click(render::MenuItem* item) const {
    if (!item)
        return Choice::None;
    for (const Slot& s : slots_)
        if (s.item == item)
            return s.choice;
    return Choice::None;
}

}  // namespace shell
