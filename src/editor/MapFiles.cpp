/*
 * Runs the Ctrl+O list and the Ctrl+P publish flow as a small state machine kept in mode_. run is
 * called once a frame, dispatches on the mode, and ends each call by recording which of kKeys are
 * down, so pressed reports a press on its first frame only. openList fills allEntries_, and narrow
 * filters it into shownEntries_ by the typed text; Enter closes the list and hands the chosen path
 * to loadMap. publish asks for a name, or asks before replacing, or writes at once through
 * writePublished. A write aimed at a link in Maps/ goes through saveOwnCopy, which replaces the
 * link instead of writing through it.
 */
#include "editor/MapFiles.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <optional>

#include "editor/Editor.h"
#include "editor/Prompts.h"
#include "editor/TextBox.h"
#include "platform/SafeFile.h"

namespace editor {

namespace fs = std::filesystem;
namespace vk = platform::vk;

namespace {

// Rows of the list shown at once; the rest scroll into view with the choice.
constexpr int kVisibleRows = 20;

// The file name without its folder and extension: "Maps/Hill.bfd" gives "Hill".
std::string nameOf(const std::string& fileName) {
    return fs::path(fileName).stem().string();
}

// A shipped battlefield as the per-user folder offers it: a link in Maps/.
bool isLinkInMaps(const std::string& fileName) {
    // A path whose status cannot be read gives a status that is not a link, so it counts as no
    // link. The folder part must equal kMapsFolder exactly: "./Maps/x.bfd" has the parent
    // "./Maps", which compares unequal to "Maps".
    std::error_code ec;
    return fs::path(fileName).parent_path() == kMapsFolder &&
           fs::is_symlink(fs::symlink_status(fileName, ec));
}

// Replaces the link with the map; the file it pointed at stays as it was.
bool saveOwnCopy(Editor& e, const std::string& fileName) {
    // When mapText gives nothing, the link is left in place and the save counts as failed, with
    // the disk error message.
    const std::optional<std::string> text = mapText(e);
    const bool saved = text && platform::replaceLinkWithFile(fileName, *text);
    e.report(saved ? "Saved as your own copy of " + nameOf(fileName)
                   : std::string("Save failure - disk error"));
    return saved;
}

bool containsIgnoringCase(const std::string& text, const std::string& part) {
    // Each character goes through unsigned char before tolower, because tolower is undefined for
    // negative values other than EOF.
    const auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    // An empty part is found at text.begin(), so an empty filter keeps every entry with a
    // non-empty name.
    return std::search(text.begin(), text.end(), part.begin(), part.end(), same) != text.end();
}

std::string timeText(long long seconds) {
    // A negative time stands for an unknown one. It shows as "?", as do times localtime_r cannot
    // convert and text that strftime cannot fit.
    if (seconds < 0)
        return "?";
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!::localtime_r(&t, &local))
        return "?";
    char text[32];
    // strftime returns 0 when the text does not fit; this format needs 16 characters for a
    // four-digit year, well inside 32.
    return std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) ? text : "?";
}

std::string rowText(const world::BattlefieldFileInfo& info) {
    // The fields are tab-separated to meet the three column stops that draw gives the box. An
    // entry of the working folder has an empty folder and shows as "./".
    const std::string folder = info.folder.empty() ? "./" : info.folder + "/";
    // A width below zero marks a file whose width could not be read.
    const std::string width = info.width < 0 ? "unreadable" : std::to_string(info.width) + " px";
    return folder + "\t" + info.name + "\t" + width + "\t" + timeText(info.modified);
}

}  // namespace

// Only a link in Maps/ takes the copy path. A failed copy leaves mapFile unchanged, and
// saveOwnCopy has already logged the outcome.
void saveInPlace(Editor& e, const std::string& fileName) {
    if (!isLinkInMaps(fileName)) {
        saveMap(e, fileName);
        return;
    }
    if (saveOwnCopy(e, fileName))
        e.mapFile = fileName;
}

// True only on the frame a listed key goes down: down now and not down when remember last ran. A
// key missing from kKeys is never reported.
bool MapFiles::pressed(const Editor& e, int key) const {
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (kKeys[i] == key)
            return e.keyboard.isDown(key) && !wasDown_[i];
    }
    return false;
}

void MapFiles::remember(const Editor& e) {
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        wasDown_[i] = e.keyboard.isDown(kKeys[i]);
}

// wasShown is read before the mode can change, so the frame an overlay closes still counts as
// shown. The Escape or Enter that closed it then reaches no other shortcut.
bool MapFiles::run(Editor& e, bool blocked) {
    const bool wasShown = shown();
    switch (mode_) {
        case Mode::Closed:
            // Control is read as held, not as a press, so Ctrl can stay down while O or P is
            // tapped.
            if (!blocked && e.keyboard.isDown(vk::Control)) {
                if (pressed(e, 'O'))
                    openList(e);
                else if (pressed(e, 'P'))
                    publish(e);
            }
            break;
        case Mode::Open:
            runList(e);
            break;
        case Mode::PublishName:
            runNamePrompt(e);
            break;
        case Mode::Replace:
            runReplaceQuestion(e);
            break;
    }
    // remember runs in every mode, so a key held across a mode change is not seen again as a new
    // press. An example is the Return that ends the name prompt.
    remember(e);
    return wasShown || shown();
}

void MapFiles::openList(Editor& e) {
    // The working folder first, then Maps/; each by name.
    allEntries_ = world::listBattlefields({"", kMapsFolder});
    // The filter is emptied first, so the list opens with every entry and the choice on the first
    // row.
    typed_.clear();
    narrow();
    mode_ = Mode::Open;
    e.helpShown = false;
    // The letter of the shortcut, still held, must not narrow the list.
    e.textEntry.latched = true;
}

// Each change of the typed text rebuilds shownEntries_ from allEntries_ and puts the choice back
// on the first row, which keeps choice_ inside the narrowed list.
void MapFiles::narrow() {
    shownEntries_.clear();
    for (const world::BattlefieldFileInfo& info : allEntries_) {
        if (containsIgnoringCase(info.name, typed_))
            shownEntries_.push_back(info);
    }
    choice_ = 0;
}

// typed_ and publishName_ are kept; openList and the name prompt clear typed_ themselves.
void MapFiles::close() {
    mode_ = Mode::Closed;
    allEntries_.clear();
    shownEntries_.clear();
}

// The letter typed this frame, or 0. A letter pressed with Ctrl is a shortcut that does not act
// here, not text.
char typedCharacter(Editor& e) {
    // nextCharacter runs on every frame, Ctrl or not; only its result is dropped under Ctrl.
    const char c = e.textEntry.nextCharacter(e.keyboard);
    return e.keyboard.isDown(vk::Control) ? 0 : c;
}

void MapFiles::runList(Editor& e) {
    const char c = typedCharacter(e);
    // The filter stops growing at kMapNameMaxLength, and further letters are ignored.
    if (c != 0 && typed_.size() < kMapNameMaxLength) {
        typed_.push_back(c);
        narrow();
    }
    if (pressed(e, vk::Back) && !typed_.empty()) {
        typed_.pop_back();
        narrow();
    }
    // count is taken after any narrowing this frame. With count 0, Down does nothing and Enter
    // opens nothing.
    const int count = static_cast<int>(shownEntries_.size());
    if (pressed(e, vk::Up) && choice_ > 0)
        --choice_;
    if (pressed(e, vk::Down) && choice_ + 1 < count)
        ++choice_;
    if (pressed(e, vk::Escape)) {
        close();
    } else if (pressed(e, vk::Return) && count > 0) {
        // The path is copied out before close clears the vector it lives in.
        const std::string path = shownEntries_[static_cast<std::size_t>(choice_)].path;
        close();
        // As Load Map: a file that does not read leaves the edited map as it was.
        loadMap(e, path);
    }
}

void MapFiles::publish(Editor& e) {
    e.helpShown = false;
    std::error_code ec;
    // Publishing needs a Maps folder in the working folder; this code never creates one.
    if (!fs::is_directory(kMapsFolder, ec)) {
        e.report("Publish failure - no Maps folder here");
        return;
    }
    // A map never saved or loaded has no name to publish under, so a name is asked for. latched
    // keeps the held P out of the prompt.
    if (e.mapFile.empty()) {
        typed_.clear();
        mode_ = Mode::PublishName;
        e.textEntry.latched = true;
        return;
    }
    publishAs(e, nameOf(e.mapFile));
}

void MapFiles::runNamePrompt(Editor& e) {
    // Letters and blanks, as the Save Map prompt takes them.
    const char c = typedCharacter(e);
    if (c != 0 && typed_.size() < kMapNameMaxLength)
        typed_.push_back(c);
    if (pressed(e, vk::Back) && !typed_.empty())
        typed_.pop_back();
    // Escape is checked first. Return with an empty name leaves the prompt open.
    if (pressed(e, vk::Escape)) {
        close();
    } else if (pressed(e, vk::Return) && !typed_.empty()) {
        // The mode is set to Closed first because publishAs may switch straight to Replace.
        mode_ = Mode::Closed;
        publishAs(e, typed_);
    }
}

void MapFiles::publishAs(Editor& e, const std::string& name) {
    std::error_code ec;
    // The name is kept for the Replace question and for writePublished, which rebuilds the same
    // path from it.
    publishName_ = name;
    const std::string path = std::string(kMapsFolder) + "/" + name + ".bfd";
    // symlink_status is used, not status, so a link in Maps/ counts as existing even when its
    // target is gone, and it too leads to the question.
    if (fs::exists(fs::symlink_status(path, ec))) {
        mode_ = Mode::Replace;
        return;
    }
    writePublished(e);
}

void MapFiles::runReplaceQuestion(Editor& e) {
    // Y writes, N or Escape cancels, and any other key leaves the question open.
    if (pressed(e, 'Y')) {
        mode_ = Mode::Closed;
        writePublished(e);
    } else if (pressed(e, 'N') || pressed(e, vk::Escape)) {
        close();
        e.report("Publish cancelled");
    }
}

void MapFiles::writePublished(Editor& e) {
    const std::string path = std::string(kMapsFolder) + "/" + publishName_ + ".bfd";
    bool published = false;
    // The link to a shipped battlefield is replaced by the map as a file and never written
    // through.
    if (isLinkInMaps(path)) {
        published = saveOwnCopy(e, path);  // which logs a failure itself
    } else {
        published = writeMap(e, path);
        if (!published)
            e.report("Publish failure - disk error");
    }
    if (!published)
        return;
    e.report("Published to " + path);
    // A map without a name now has one; a map that had one keeps saving where it did.
    if (e.mapFile.empty())
        e.mapFile = path;
}

void MapFiles::draw(Editor& e, render::GraphicsDevice& graphics) const {
    TextBox box;
    // The box is 560 wide, or 20 narrower than the screen when that is less: a 520-wide screen
    // gives 500.
    box.width = std::min(560.0f, static_cast<float>(e.screenWidth - 20));
    switch (mode_) {
        case Mode::Closed:
            return;
        case Mode::Open: {
            box.columns = {48.0f, 300.0f, 390.0f};
            box.lines = {"Open a battlefield - Up/Down choose, Enter opens, Escape closes",
                         "Names containing: " + typed_ + "_", ""};
            const int count = static_cast<int>(shownEntries_.size());
            // A window of kVisibleRows rows centred on the choice where the list allows. With 50
            // entries and choice 30, rows 20 to 39 show. With choice 45, first is held at 30 so
            // the last row is the list's end. With 5 entries, first is 0.
            const int first = std::clamp(choice_ - kVisibleRows / 2, 0, std::max(0, count - kVisibleRows));
            const int last = std::min(count, first + kVisibleRows);
            for (int i = first; i < last; ++i) {
                // highlighted is an index into box.lines, which already holds the three heading
                // lines, not an index into the entries.
                if (i == choice_)
                    box.highlighted = static_cast<int>(box.lines.size());
                box.lines.push_back(rowText(shownEntries_[static_cast<std::size_t>(i)]));
            }
            box.lines.push_back("");
            // allEntries_ tells an empty folder apart from a filter that matches nothing.
            if (allEntries_.empty())
                box.lines.push_back("No battlefields in this folder or in Maps/");
            else if (count == 0)
                box.lines.push_back("No battlefield name contains \"" + typed_ + "\"");
            else
                box.lines.push_back(std::to_string(count) + " of " + std::to_string(allEntries_.size()) +
                                    " battlefields");
            drawTextBox(e, graphics, box);
            // The chosen battlefield's preview belongs to the right of this box, once battlefields
            // have previews.
            return;
        }
        case Mode::PublishName:
            box.lines = {"Publish to Maps/ as:", typed_ + "_", "", "Enter publishes, Escape closes"};
            break;
        case Mode::Replace:
            box.lines = {"Replace " + std::string(kMapsFolder) + "/" + publishName_ + ".bfd? (Y/N)"};
            break;
    }
    drawTextBox(e, graphics, box);
}

}  // namespace editor
