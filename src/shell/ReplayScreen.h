#pragma once
// Beside the title screen's own panel: a panel of its own below it with "Replays" (and the
// network's "Host" and "Join"), and the Replays screen that lists the recorded battles, newest
// first, to be watched again.
#include <string>
#include <vector>

#include "render/Menu.h"
#include "replay/Stream.h"
#include "shell/Assets.h"

namespace shell {

struct ReplayListEntry {
    std::string path;
    std::string label;  // battlefield, side, difficulty, result, length, when
};

// The list's rows for the replays in `folder`, newest first (by the time they were recorded; a
// file that does not read as a replay of `version` is listed by name, with why).
std::vector<ReplayListEntry> listReplays(const std::string& folder, const std::string& version);

class ReplayScreen {
  public:
    static constexpr int kRowsPerPage = 8;

    // The panel below the title panel, shown with it: "Replays", then the network's "Host" and
    // "Join".
    render::Menu extras;
    render::MenuItem* replaysItem = nullptr;
    render::MenuItem* hostItem = nullptr;
    render::MenuItem* joinItem = nullptr;
    // The list.
    render::Menu list;

    void build(GameAssets& assets, int width, int height);
    void clear();

    // Fills the list from the folder and shows its first page.
    void open(GameAssets& assets, const std::string& folder, const std::string& version);
    void close() { list.visible = false; }
    bool shown() const { return list.visible; }
    // Shows a line in place of the caption (a replay that could not be watched).
    void showMessage(const std::string& text);

    enum class Choice { None, Back, Watch };
    // This frame's click on the list, if any; Watch with the chosen file in `path`. The pages
    // turn here.
    Choice click(render::MenuItem* item, std::string& path);

  private:
    void showPage(GameAssets& assets);

    std::vector<ReplayListEntry> entries_;
    int page_ = 0;
    GameAssets* assets_ = nullptr;
    render::MenuItem* caption_ = nullptr;
    render::MenuItem* back_ = nullptr;
    render::MenuItem* older_ = nullptr;
    render::MenuItem* newer_ = nullptr;
    std::vector<render::MenuItem*> rows_;
    float width_ = 0.0f;
};

}  // namespace shell
