/*
 * Builds and drives two menus beside the title screen: a small fixed panel of buttons and a paged
 * list of recorded replays. listReplays scans a folder for .vmr files, turns each readable summary
 * into a one-line label and orders them newest first. open stores that list, and showPage rebuilds
 * the list menu's items for the current page. click maps the pressed item back to a choice and
 * turns pages itself by changing page_ and rebuilding. build must run before click can act, since
 * it records the assets that click later needs to redraw a page; clear drops every item and
 * pointer.
 */
#include "shell/ReplayScreen.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "replay/Playback.h"
#include "replay/ReplayFile.h"
#include "shell/FrontEnd.h"

namespace shell {

namespace {

namespace fs = std::filesystem;

constexpr float kRowWidth = 440.0f;
constexpr float kPanelWidth = 460.0f;
constexpr float kRowStep = 20.0f;

// Turns a win by one side into Victory or Defeat as seen from the recording player's side;
// Unfinished falls through to the text after the switch.
const char* outcomeText(replay::Outcome outcome, bool playerAllied) {
    switch (outcome) {
        case replay::Outcome::AlliedWon:
            return playerAllied ? "Victory" : "Defeat";
        case replay::Outcome::AxisWon:
            return playerAllied ? "Defeat" : "Victory";
        case replay::Outcome::BothLost:
            return "Both lost";
        case replay::Outcome::Abandoned:
            return "Left";
        case replay::Outcome::Unfinished:
            break;
    }
    return "Unfinished";
}

std::string rowLabel(const replay::Summary& s) {
    const std::time_t when = static_cast<std::time_t>(s.recordedAt);
    std::tm local{};
    ::localtime_r(&when, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", &local);
    // Only the file name's stem, at most 24 characters, keeps the columns short; snprintf below
    // still cuts the whole line at 127 characters.
    std::string name = fs::path(s.battlefieldName).stem().string().substr(0, 24);
    char text[128];
    std::snprintf(text, sizeof text, "%s   %s   %s   %s   %s   %s", date, name.c_str(),
                  s.side == 0 ? "Allied" : "Axis", difficultyName(s.difficulty),
                  outcomeText(s.outcome, s.side == 0), replay::clockText(s.battleTime).c_str());
    // A network battle says how many fought in it.
    if (s.seats > 0)
        return std::string(text) + "   " + std::to_string(s.seats) + " players";
    return text;
}

}  // namespace

std::vector<ReplayListEntry> listReplays(const std::string& folder, const std::string& version) {
    struct Found {
        std::int64_t when;
        ReplayListEntry entry;
    };
    std::vector<Found> found;
    std::error_code error;
    // With an error_code the iterator ends at once on a folder that cannot be opened, so a missing
    // folder gives an empty list rather than an exception.
    for (const fs::directory_entry& file : fs::directory_iterator(folder, error)) {
        if (!file.is_regular_file(error) || file.path().extension() != ".vmr")
            continue;
        replay::Summary summary;
        std::string recordedBy;
        const replay::ReadResult read = replay::readSummary(file.path().string(), summary, recordedBy);
        // when stays 0 for a file not listed by its summary, so it sorts after every replay
        // recorded at a positive time.
        Found f{0, {file.path().string(), {}}};
        if (read.status == replay::ReadStatus::Ok && recordedBy == version) {
            f.when = summary.recordedAt;
            f.entry.label = rowLabel(summary);
        } else {
            // A readable replay of another version names that version; any read failure is just
            // "damaged". The file name and the reason are cut to 80 and 30 characters.
            const std::string why =
                read.status == replay::ReadStatus::Ok ? "version " + recordedBy : "damaged";
            f.entry.label = file.path().filename().string().substr(0, 80) + "   (" + why.substr(0, 30) + ")";
        }
        found.push_back(std::move(f));
    }
    // Newest first; equal times, such as those of all unreadable files, fall back to the path in
    // descending order, so the order does not depend on the directory listing.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.when != b.when ? a.when > b.when : a.entry.path > b.entry.path;
    });
    std::vector<ReplayListEntry> out;
    out.reserve(found.size());
    for (Found& f : found)
        out.push_back(std::move(f.entry));
    return out;
}

void ReplayScreen::build(GameAssets& assets, int width, int height) {
    assets_ = &assets;
    const int halfW = width / 2;
    const int halfH = height / 2;
    // Below the title panel, which spans halfH - 40 to halfH + 40.
    setUpPanel(extras, assets, static_cast<float>(halfW - 75), static_cast<float>(halfH + 55), 150.0f, 75.0f);
    replaysItem = addStyled(extras, assets, 10, 10, Style::Button, "Replays");
    hostItem = addStyled(extras, assets, 10, 30, Style::Button, "Host");
    joinItem = addStyled(extras, assets, 10, 50, Style::Button, "Join");
    // Panel height covers the caption, the rows and the bottom buttons: 60 + 20 * 8 = 220.
    const float h = 60.0f + kRowStep * kRowsPerPage;
    width_ = kPanelWidth;
    // Centred horizontally and 40 pixels below centre; on an 800x600 screen the panel spans x
    // 170..630 and y 230..450.
    setUpPanel(list, assets, static_cast<float>(halfW) - kPanelWidth / 2,
               static_cast<float>(halfH) - h / 2 + 40, kPanelWidth, h);
    list.visible = false;
}

void ReplayScreen::clear() {
    extras.clearItems();
    list.clearItems();
    // Nulling every item pointer keeps click from matching an item that clearItems has removed.
    replaysItem = hostItem = joinItem = caption_ = back_ = older_ = newer_ = nullptr;
    rows_.clear();
    entries_.clear();
}

void ReplayScreen::open(GameAssets& assets, const std::string& folder, const std::string& version) {
    // The folder is read again on each open, so new recordings appear, and the page always
    // restarts at the first.
    entries_ = listReplays(folder, version);
    page_ = 0;
    showPage(assets);
    list.visible = true;
}

void ReplayScreen::showPage(GameAssets& assets) {
    list.clearItems();
    rows_.clear();
    // Ceiling of entries over rows per page, never below 1, so an empty list still has a page; 17
    // entries give 3 pages.
    const int pages = std::max(1, static_cast<int>((entries_.size() + kRowsPerPage - 1) / kRowsPerPage));
    // Brings page_ back into range after a page turn or a shorter list.
    page_ = std::clamp(page_, 0, pages - 1);
    caption_ = addStyled(list, assets, (width_ - kRowWidth) / 2, -15, Style::Caption,
                         entries_.empty()
                             ? "Replays - none recorded yet"
                             : "Replays - page " + std::to_string(page_ + 1) + " of " + std::to_string(pages),
                         kRowWidth);
    for (int i = 0; i < kRowsPerPage; ++i) {
        // Index into all entries; on the second page (page_ 1), row 3 shows entry 11.
        const std::size_t index = static_cast<std::size_t>(page_ * kRowsPerPage + i);
        if (index >= entries_.size())
            break;
        rows_.push_back(addStyled(list, assets, (width_ - kRowWidth) / 2,
                                  20 + kRowStep * static_cast<float>(i), Style::Button, entries_[index].label,
                                  kRowWidth));
    }
    // The bottom buttons sit at 30 + 20 * 8 = 190 on every page, however few rows it has.
    const float bottom = 30.0f + kRowStep * kRowsPerPage;
    back_ = addStyled(list, assets, 10, bottom, Style::Button, "Back", 100.0f);
    // Newer and Older exist only when there is a page in that direction; otherwise they are
    // nullptr, which click never matches because it rejects a null item first.
    newer_ =
        page_ > 0 ? addStyled(list, assets, width_ - 230, bottom, Style::Button, "Newer", 100.0f) : nullptr;
    older_ = page_ + 1 < pages ? addStyled(list, assets, width_ - 110, bottom, Style::Button, "Older", 100.0f)
                               : nullptr;
}

void ReplayScreen::showMessage(const std::string& text) {
    // The text lasts until showPage next builds a caption.
    if (caption_)
        caption_->setLabel(text);
}

ReplayScreen::Choice ReplayScreen::click(render::MenuItem* item, std::string& path) {
    if (!item || !assets_)
        return Choice::None;
    if (item == back_)
        return Choice::Back;
    // Stepping the page and then rebuilding lets the clamp in showPage keep page_ valid.
    if (item == older_ || item == newer_) {
        page_ += item == older_ ? 1 : -1;
        showPage(*assets_);
        return Choice::None;
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (item == rows_[i]) {
            // rows_ holds only the rows on this page, so row i is entry page_ * 8 + i.
            path = entries_[static_cast<std::size_t>(page_ * kRowsPerPage) + i].path;
            return Choice::Watch;
        }
    }
    return Choice::None;
}

}  // namespace shell
