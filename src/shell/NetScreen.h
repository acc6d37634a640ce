#pragma once
// The network screens beside the title: "Host" (battlefield, side, difficulty, weather, name and
// port), "Join" (address, port, name and side) and the lobby both lead to (every player's name,
// side and ready mark, the host's "Start"). One panel shows whichever is up; it is laid out
// again from what it shows whenever that changes, so its items always match the session.
#include <string>
#include <vector>

#include "render/Menu.h"
#include "shell/Assets.h"

namespace shell {

struct NetForm {
    std::string battlefield;  // file name in Maps/
    int side = 0;             // 0 Allied, 1 Axis
    int difficulty = 1;
    bool weather = false;
    std::string name;
    std::string address;
    std::string port;
    std::string hostPort;
};

struct LobbyRow {
    std::string name;
    int side = 0;
    bool ready = false;
    bool you = false;
};

struct LobbyView {
    std::string caption;  // battlefield, difficulty, weather; or where it connects to
    std::vector<LobbyRow> rows;
    bool host = false;
    bool ready = false;     // this player's own mark
    bool canReady = false;  // a joining player has the battlefield
    bool canStart = false;  // the host: every player is ready
};

class NetScreen {
  public:
    enum class Mode { Hidden, Host, Join, Lobby };
    enum class Field { None, Name, Address, Port };
    enum class Choice {
        None,
        Back,
        Battlefield,
        Side,
        Difficulty,
        Weather,
        EditName,
        EditAddress,
        EditPort,
        Host,
        Join,
        Ready,
        Start,
        Leave,
    };

    render::Menu panel;

    void build(GameAssets& assets, int width, int height);
    void clear();

    Mode mode() const { return mode_; }
    bool shown() const { return mode_ != Mode::Hidden; }
    void hide();
    // Lays the panel out for the host's or the join form, with the field being typed in.
    void showForm(Mode mode, const NetForm& form, Field editing, const std::string& status);
    void showLobby(const LobbyView& lobby, const std::string& status);

    // What this frame's click on the panel asks for.
    Choice click(render::MenuItem* item) const;

  private:
    struct Slot {
        render::MenuItem* item;
        Choice choice;
    };
    render::MenuItem* add(float x, float y, int style, const std::string& label, Choice choice,
                          float width = 0);
    void addStatus(float y, const std::string& status);

    GameAssets* assets_ = nullptr;
    Mode mode_ = Mode::Hidden;
    std::vector<Slot> slots_;
};

}  // namespace shell
