// Undo and redo, the grid, the map check, Ctrl+S, the play-test and the help overlay.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "EditorRig.h"
#include "editor/Grid.h"
#include "editor/MapCheck.h"
#include "editor/Prompts.h"
#include "platform/PrivateFolder.h"
#include "world/BattlefieldFile.h"

namespace editor_test {
namespace {

// The map as the battlefield writer puts it on disk.
std::string mapBytes(Rig& rig) {
    // writeMap puts the editor's current map in a file in the rig's scratch working directory, and
    // the whole file is read back as one string so that two snapshots compare byte for byte. Each
    // call overwrites the same file, so a snapshot must be copied into a string before the next
    // one is taken.
    EXPECT_TRUE(editor::writeMap(rig.ed(), "snapshot.bfd"));
    std::ifstream in("snapshot.bfd", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Holds Control, and Shift if asked, through one tap of the key, then lets every key go, so the
// shortcut arrives as a single press and no modifier is still down for the next step.
void ctrl(Rig& rig, int key, bool shift = false) {
    rig.keyboard.press(vk::Control);
    if (shift)
        rig.keyboard.press(vk::Shift);
    rig.tap(key);
    rig.keyboard.releaseAll();
}

// A small map: a triangle, an overlay on each layer, a flag and a zone.
void smallMap(Rig& rig) {
    auto& map = rig.map();
    auto* a = map.terrain.addVertex(100, -100);
    auto* b = map.terrain.addVertex(300, -100);
    auto* c = map.terrain.addVertex(200, 0);
    map.terrain.addPolygon(a, b, c, 0);
    map.background.add(400, -300, 2, 0xFFFFFFFFu);
    map.foreground.add(450, -250, 3, 0xFFFFFFFFu);
    map.objects.addFlag(500, 0);
    map.objects.addZone(50, 0);
    // Resetting the history after building makes the setup itself not undoable, so each case
    // starts with no undo steps; that is why the case loop can expect exactly one step after its
    // change.
    rig.ed().history.reset(rig.ed());
}

TEST(Undo, EveryKindOfChangeIsUndoneAndRedoneExactly) {
    // Each change, made through the editor's frames from the small map.
    struct Case {
        const char* what;
        void (*change)(Rig&);
    };
    const Case cases[] = {
        {"vertex placed", [](Rig& r) { r.clickWorld(500, -200); }},
        {"vertex moved",
         [](Rig& r) {
             // The first click selects the vertex; the cursor is then put back on it in screen
             // coordinates, which are world coordinates minus the camera.
             r.clickWorld(100, -100);  // select
             r.input().cursorX = 100 - r.state().cameraX;
             r.input().cursorY = -100 - r.state().cameraY;
             // Five frames of held left button with movement form one drag, and the case loop
             // expects the whole drag to be one undo step.
             for (int i = 0; i < 5; ++i) {  // one drag over several frames
                 r.mouse(3, -2, true);
                 r.frame();
             }
             r.mouse(0, 0, false);
             r.frame();
         }},
        {"vertex recoloured",
         [](Rig& r) {
             r.clickWorld(300, -100);
             // Holds the right button on the red item for five frames, then applies the colour to
             // the vertex selected by the click before.
             r.holdItem(r.panel().red, 5, true);
             r.clickItem(r.panel().applyColour);
         }},
        {"vertex deleted",
         [](Rig& r) {
             r.clickWorld(300, -100);
             r.tap(vk::Delete);
         }},
        {"polygon made",
         [](Rig& r) {
             r.tab(Rig::kPolygons);
             r.clickItem(r.panel().linkVertices);
             // Links the triangle's three vertices again, clicked in another order than the one
             // the setup used.
             for (auto [x, y] : {std::pair{300, -100}, {100, -100}, {200, 0}})
                 r.clickWorld(static_cast<float>(x), static_cast<float>(y));
         }},
        {"polygon retextured",
         [](Rig& r) {
             r.tab(Rig::kPolygons);
             r.clickItem(r.panel().selectPolygons);
             // (200, -50) lies inside the triangle (100,-100), (300,-100), (200,0) and away from
             // its corners, so the click picks the polygon and no vertex.
             r.clickWorld(200, -50);
             r.clickItem(r.panel().texture);
             r.clickItem(r.panel().applyTexture);
         }},
        {"polygon deleted",
         [](Rig& r) {
             r.tab(Rig::kPolygons);
             r.clickItem(r.panel().selectPolygons);
             r.clickWorld(200, -50);
             r.tap(vk::Delete);
         }},
        {"overlay rotated",
         [](Rig& r) {
             r.tab(Rig::kOverlays);
             r.clickWorld(400, -300);
             // Eight held frames on the rotate item; the case loop expects them to be one undo
             // step.
             r.holdItem(r.panel().rotate, 8, false);  // one held rotation
         }},
        {"overlay deleted",
         [](Rig& r) {
             r.tab(Rig::kOverlays);
             r.clickWorld(450, -250);
             r.tap(vk::Delete);
         }},
        {"flag placed",
         [](Rig& r) {
             r.tab(Rig::kObjects);
             r.clickWorld(250, -300);
         }},
        {"artillery zone deleted",
         [](Rig& r) {
             r.tab(Rig::kObjects);
             // The zone was added at (50, 0); clicking 10 px above it selects it.
             r.clickWorld(50, -10);
             r.tap(vk::Delete);
         }},
        {"background colour",
         [](Rig& r) {
             r.tab(Rig::kFile);
             r.holdItem(r.panel().backgroundGreen, 6, true);
         }},
        {"weather",
         [](Rig& r) {
             r.tab(Rig::kOverlays);
             r.clickItem(r.panel().weather);
         }},
        {"flag counts",
         [](Rig& r) {
             r.tab(Rig::kObjects);
             r.clickItem(r.panel().alliedFlags);
         }},
    };
    // Each case gets a fresh editor so changes don't pile up across cases. Before and after
    // snapshots must differ, Ctrl+Z must give the before bytes exactly with an "Undone: " line
    // naming the case, Ctrl+Shift+Z must give the after bytes back, and undo followed by Ctrl+Y
    // must do the same as the other redo key.
    for (const Case& c : cases) {
        Rig rig;
        smallMap(rig);
        const std::string before = mapBytes(rig);
        c.change(rig);
        const std::string after = mapBytes(rig);
        ASSERT_NE(before, after) << c.what;
        EXPECT_EQ(rig.ed().history.undoSteps(), 1u) << c.what;
        ctrl(rig, 'Z');
        EXPECT_EQ(mapBytes(rig), before) << c.what;
        EXPECT_EQ(rig.lastLog(), std::string("Undone: ") + c.what);
        ctrl(rig, 'Z', true);
        EXPECT_EQ(mapBytes(rig), after) << c.what;
        EXPECT_EQ(rig.lastLog(), std::string("Redone: ") + c.what);
        ctrl(rig, 'Z');
        ctrl(rig, 'Y');
        EXPECT_EQ(mapBytes(rig), after) << c.what;
    }
}

TEST(Undo, ClearsReferencesAndIsEmptyAfterNewMap) {
    Rig rig;
    smallMap(rig);
    rig.tab(Rig::kObjects);
    rig.clickWorld(250, -300);  // a new flag
    // The setup's flag at (500, 0) is first in the list, so the one just placed is expected
    // second.
    auto* flag = rig.map().objects.firstFlag()->next;
    ASSERT_NE(flag, nullptr);
    // A click 5 px above the flag's position selects it.
    rig.clickWorld(flag->x, flag->y - 5);
    ASSERT_EQ(rig.state().selectedFlag, flag);
    // Undo removes the flag, so the selection and hover must both be cleared; either one left set
    // would point at a flag that is gone.
    ctrl(rig, 'Z');  // the flag goes: nothing may point at it
    EXPECT_EQ(rig.map().objects.flagCount(), 1);
    EXPECT_EQ(rig.state().selectedFlag, nullptr);
    EXPECT_EQ(rig.state().hoverFlag, nullptr);
    // Delete and one more frame after the undo, with nothing selected; the flag count stays at one
    // and the test goes on normally only if neither touches the removed flag.
    rig.tap(vk::Delete);
    rig.frame();

    rig.tab(Rig::kFile);
    // A new map also empties the history, so the next Ctrl+Z leaves the bytes as they are and logs
    // "Nothing to undo".
    rig.clickItem(rig.panel().newMap);
    const std::string empty = mapBytes(rig);
    ctrl(rig, 'Z');
    EXPECT_EQ(mapBytes(rig), empty);
    EXPECT_EQ(rig.lastLog(), "Nothing to undo");
}

TEST(Undo, WaitsForTheButtonAndNeverActsInAPrompt) {
    Rig rig;
    smallMap(rig);
    rig.tab(Rig::kFile);
    // The save item opens the name prompt; the prompt text is then set directly.
    rig.clickItem(rig.panel().saveMap);
    rig.state().promptText = "Name";
    rig.keyboard.press(vk::Control);
    rig.tap('Z');
    rig.keyboard.releaseAll();
    EXPECT_TRUE(rig.panel().saveMap->switchedOn);
    EXPECT_EQ(rig.map().terrain.vertexCount(), 3);
    // Without Shift the letter arrives in lower case; the three vertices are unchanged, so no undo
    // ran while the prompt was open.
    EXPECT_EQ(rig.state().promptText, "Namez");  // the prompt took the letter, nothing else did
}

TEST(Grid, RoundsToTheNearestLine) {
    struct Case {
        int spacing;
        float in, out;
    };
    // Spacing 0 returns the input unchanged. Exact halves go upward: 4/8 = 0.5 snaps to 8 while
    // -4/8 = -0.5 snaps to 0, and 24/16 = 1.5 snaps to 32; just past a half, -4.1 snaps down to
    // -8.
    const Case cases[] = {{0, 13.7f, 13.7f},    {8, 3.9f, 0.0f},    {8, 4.0f, 8.0f},    {8, -4.0f, 0.0f},
                          {8, -4.1f, -8.0f},    {16, 23.0f, 16.0f}, {16, 24.0f, 32.0f}, {32, -47.0f, -32.0f},
                          {32, -49.0f, -64.0f}, {32, 0.2f, 0.0f},   {8, -0.1f, 0.0f}};
    for (const Case& c : cases) {
        editor::Grid grid{c.spacing};
        EXPECT_FLOAT_EQ(grid.snap(c.in), c.out) << c.spacing << " " << c.in;
    }
    editor::Grid grid;
    // From a default-made grid the first cycle gives 8, and after 32 the cycle wraps to off (0)
    // and then to 8 again.
    for (int expected : {8, 16, 32, 0, 8}) {
        grid.cycle();
        EXPECT_EQ(grid.spacing, expected);
    }
}

TEST(Grid, CtrlGCyclesItAndToolsPlaceOnIt) {
    Rig rig;
    // Two presses step the grid from off to 8 and on to 16.
    ctrl(rig, 'G');
    ctrl(rig, 'G');
    EXPECT_EQ(rig.lastLog(), "Grid 16 px");
    // With 16 px lines, 101.5/16 = 6.34 rounds to 6, giving x 96, and -90/16 = -5.625 rounds to
    // -6, giving y -96.
    rig.clickWorld(101.5f, -90.0f);
    const auto* v = rig.map().terrain.firstVertex();
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v->x, 96.0f);
    EXPECT_FLOAT_EQ(v->y, -96.0f);
    EXPECT_EQ(rig.lastLog(), "New vertex created at x 96 y -96");
    // The grid is drawn as one faint line list under the map.
    bool faint = false;
    // Looks for any line-list draw of the last frame whose first vertex has the grid's colour
    // value.
    for (const auto& d : rig.device().draws)
        faint = faint || (d.type == platform::Primitive::LineList && d.vertices[0].colour == 0x28000000u);
    EXPECT_TRUE(faint);
    // Two more presses step 16 to 32 and then to off.
    ctrl(rig, 'G');
    ctrl(rig, 'G');
    EXPECT_EQ(rig.lastLog(), "Grid off");
    rig.clickWorld(201.5f, -90.0f);
    // With the grid off the second vertex keeps the exact click position, 201.5.
    EXPECT_FLOAT_EQ(rig.map().terrain.firstVertex()->next->x, 201.5f);
}

TEST(MapCheck, EachProblemIsFoundAndACleanMapHasNone) {
    // A clean map: ground 0..1000 at y -100, one flag at each end.
    auto clean = [](editor::EditorMap& m) {
        // Ground is a 1000-wide rectangle from y -100 to 0 split into two triangles; both flags
        // are 2 px from its top edge.
        auto* a = m.terrain.addVertex(0, -100);
        auto* b = m.terrain.addVertex(1000, -100);
        auto* c = m.terrain.addVertex(1000, 0);
        auto* d = m.terrain.addVertex(0, 0);
        m.terrain.addPolygon(a, b, c, 0);
        m.terrain.addPolygon(a, c, d, 0);
        m.objects.addFlag(101, -98);
        m.objects.addFlag(901, -98);
    };
    struct Case {
        const char* finding;  // the start of the expected line; empty: none
        int allied, axis;
        void (*spoil)(editor::EditorMap&);
    };
    const Case cases[] = {
        {"", 1, 1, [](editor::EditorMap&) {}},
        // One flag for two sides: the Axis side takes the flag the Allied side was given.
        {"Check: the Allied side starts with no flag", 1, 1,
         [](editor::EditorMap& m) { m.objects.removeFlag(m.objects.firstFlag()->next); }},
        {"Check: flag counts 1 + 1 but 3 flags", 1, 1,
         [](editor::EditorMap& m) { m.objects.addFlag(501, -98); }},
        {"Check: flag at x 501 y-400 is in the air", 1, 2,
         [](editor::EditorMap& m) { m.objects.addFlag(501, -400); }},
        {"Check: flag at x 501 y-30 is inside solid terrain", 1, 2,
         [](editor::EditorMap& m) { m.objects.addFlag(501, -30); }},
        {"Check: artillery zone at x 300 y-400 is in the air", 1, 1,
         [](editor::EditorMap& m) { m.objects.addZone(300, -400); }},
        {"Check: 1 vertices in no polygon, first at x 50 y-300", 1, 1,
         [](editor::EditorMap& m) { m.terrain.addVertex(50, -300); }},
        {"Check: 1 polygons with almost no area", 1, 1,
         [](editor::EditorMap& m) {
             // The first two vertices (0,-100) and (1000,-100) and the new (500,-100) are all on y
             // -100, so the polygon is a line with no area.
             auto* a = m.terrain.firstVertex();
             m.terrain.addPolygon(a, a->next, m.terrain.addVertex(500, -100), 0);
         }},
        {"Check: no solid ground under the flag at x 1200 y0", 1, 2,
         [](editor::EditorMap& m) { m.objects.addFlag(1200, 0); }},
    };
    for (const Case& c : cases) {
        editor::EditorMap map;
        clean(map);
        c.spoil(map);
        // checkMap takes the map, the flag counts for the two sides and the screen width, and
        // returns finding lines.
        const auto lines = editor::checkMap(map, {c.allied, c.axis}, 800);
        if (std::string(c.finding).empty()) {
            EXPECT_TRUE(lines.empty()) << lines.front();
            continue;
        }
        bool found = false;
        for (const auto& l : lines)
            found = found || l.rfind(c.finding, 0) == 0;
        EXPECT_TRUE(found) << c.finding;
    }
    editor::EditorMap narrow;
    clean(narrow);
    // At 1024 the 1000-wide map is narrower than the screen; that must be the only finding, and at
    // 800 the same map has none.
    const auto lines = editor::checkMap(narrow, {1, 1}, 1024);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Check: the battlefield is 1000 pixels wide, narrower than the screen (1024)");
}

// Records the arguments, reads the first line of the file passed third while it still exists, and
// reports running until a test clears alive; status and errors are what the editor reads once the
// game has ended.
class FakeLauncher : public platform::ProcessLauncher {
  public:
    std::vector<std::string> arguments;
    std::string fileSeen;
    bool alive = false;
    int status = 0;
    std::string errors;
    bool start(const std::vector<std::string>& a) override {
        arguments = a;
        // at(2) throws if the editor passed fewer than three arguments.
        std::ifstream in(a.at(2));
        std::getline(in, fileSeen);
        alive = true;
        return true;
    }
    bool running() override { return alive; }
    int exitStatus() const override { return status; }
    std::string errorOutput() const override { return errors; }
};

// Findings that fit in the log go there; more go to an overlay that any key closes. A save
// logs its outcome alone.
TEST(MapCheck, F7AndF5ShowEveryFindingASaveLogsOnlyItsOutcome) {
    Rig rig;
    // A vertex in no polygon gives at least one finding, and at most five so that F7 sends them to
    // the log.
    rig.map().terrain.addVertex(10, -10);
    const auto few = editor::checkMap(rig.map(), {1, 1}, 800);
    ASSERT_FALSE(few.empty());
    ASSERT_LE(few.size(), 5u);
    rig.tap(vk::F1 + 6);
    EXPECT_EQ(rig.lastLog(), few.back());
    EXPECT_EQ(rig.logLines()[few.size() - 1], few.back());

    const auto before = rig.logLines();
    // saveMap is called directly; its log line is then compared against a model of the log.
    editor::saveMap(rig.ed(), "Lone.bfd");
    EXPECT_TRUE(std::filesystem::exists("Lone.bfd"));
    EXPECT_EQ(rig.lastLog(), "Map saved");
    // Exactly one line more: the save's own.
    auto expected = before;
    // The log fills its first empty line; when all lines are full, the oldest leaves and the new
    // line goes last.
    const auto empty = std::find(expected.begin(), expected.end(), std::string());
    if (empty != expected.end()) {
        *empty = "Map saved";
    } else {
        expected.erase(expected.begin());
        expected.push_back("Map saved");
    }
    EXPECT_EQ(rig.logLines(), expected);

    // A map with more to say than five lines.
    auto& m = rig.map();
    // One polygon is small, the other has (20,-100) on the line through a and b, so its area is
    // zero; three flags and a zone are in the air, giving more than five findings.
    auto* a = m.terrain.addVertex(0, -100);
    auto* b = m.terrain.addVertex(10, -100);
    m.terrain.addPolygon(a, b, m.terrain.addVertex(5, 0), 0);
    m.terrain.addPolygon(a, b, m.terrain.addVertex(20, -100), 0);
    m.objects.addFlag(501, -400);
    m.objects.addFlag(600, -400);
    m.objects.addFlag(700, -400);
    m.objects.addZone(300, -400);
    const auto many = editor::checkMap(m, {1, 1}, 800);
    ASSERT_GT(many.size(), 5u);
    const auto logBefore = rig.logLines();
    rig.tap(vk::F1 + 6);
    rig.frame();
    auto texts = rig.texts();
    for (const std::string& finding : many)
        EXPECT_NE(std::find(texts.begin(), texts.end(), finding), texts.end()) << finding;
    // With more than five findings they go to the overlay and the log is left as it was.
    EXPECT_EQ(rig.logLines(), logBefore);
    rig.frame();  // stays until a key is pressed
    texts = rig.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), many.front()), texts.end());
    // Any key closes the overlay, so the texts of the frame after the tap no longer hold the first
    // finding.
    rig.tap('Q');
    texts = rig.texts();
    EXPECT_EQ(std::find(texts.begin(), texts.end(), many.front()), texts.end());

    // F5 shows them too, and the game starts all the same.
    FakeLauncher launcher;
    // F5 then starts the game through the launcher, and the findings come up over the view as
    // well.
    rig.program->setPlayTest(&launcher, "/opt/game");
    rig.tap(vk::F1 + 4);
    EXPECT_FALSE(launcher.arguments.empty());
    EXPECT_EQ(rig.lastLog(), "Play-test started");
    texts = rig.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), many.back()), texts.end());
}

TEST(SaveInPlace, CtrlSSavesToTheKnownNameOrOpensThePrompt) {
    Rig rig;
    rig.map().terrain.addVertex(10, -10);
    rig.keyboard.press(vk::Control);
    rig.keyboard.press('S');
    rig.frame();
    rig.frame();  // held: still one press, and no "s" typed into the prompt
    rig.keyboard.releaseAll();
    rig.frame();
    EXPECT_TRUE(rig.panel().saveMap->switchedOn);
    EXPECT_EQ(rig.state().promptText, "");
    rig.type("First");
    rig.tap(vk::Return);
    ASSERT_TRUE(std::filesystem::exists("First.bfd"));

    rig.clickWorld(200, -200);
    ctrl(rig, 'S');
    EXPECT_FALSE(rig.panel().saveMap->switchedOn);
    EXPECT_EQ(rig.lastLog(), "Map saved");
    // The file is the map as it is now, with the vertex placed after the first save.
    EXPECT_EQ(rig.map().terrain.vertexCount(), 2);
    std::ifstream saved("First.bfd", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>()),
              mapBytes(rig));
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
  public:
    // The earlier value, if any, is kept so the destructor can restore it; with none the variable
    // is removed again.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PlayTest, F5WritesAPrivateCopyStartsTheGameAndRemovesTheCopyAtItsEnd) {
    Rig rig;
    // Another user's links, planted where a temporary copy could be foreseen, to a file of ours.
    const std::filesystem::path shared = std::filesystem::current_path() / "shared-tmp";
    std::filesystem::create_directory(shared);
    const ScopedEnv tmp("TMPDIR", shared.string());
    const ScopedEnv runtime("XDG_RUNTIME_DIR", shared.string());
    { std::ofstream("precious.txt") << "my own work\n"; }
    const auto precious = std::filesystem::absolute("precious.txt");
    // Links at guessable copy names point at precious.txt; writing through any of them would
    // change that file, which the check below would see.
    for (const std::string& name : {"velmora-playtest-" + std::to_string(::getpid()) + ".bfd",
                                    std::string("velmora-playtest.bfd"), std::string("playtest.bfd")})
        std::filesystem::create_symlink(precious, shared / name);

    FakeLauncher launcher;
    rig.program->setPlayTest(&launcher, "/opt/game");
    rig.map().terrain.addVertex(10, -10);
    rig.tap(vk::F1 + 4);
    // Seven arguments: the game path, "--battlefield", the copy's path and four more not checked
    // here.
    ASSERT_EQ(launcher.arguments.size(), 7u);
    EXPECT_EQ(launcher.arguments[0], "/opt/game");
    EXPECT_EQ(launcher.arguments[1], "--battlefield");
    const std::filesystem::path file = launcher.arguments[2];
    EXPECT_EQ(rig.lastLog(), "Play-test started");
    std::ifstream in(precious);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "my own work\n");
    // The game got the map, from a folder of the shared one that only this user may enter.
    std::string bytes = mapBytes(rig);
    // getline drops the newline, so the snapshot loses its last newline before the two are
    // compared; the match covers the whole map only if it is one line.
    if (!bytes.empty() && bytes.back() == '\n')
        bytes.pop_back();
    EXPECT_EQ(launcher.fileSeen, bytes);
    EXPECT_EQ(file.parent_path().parent_path(), shared);
    // The copy sits in a folder made inside the shared one, with owner read, write and execute and
    // nothing for anyone else.
    EXPECT_EQ(std::filesystem::status(file.parent_path()).permissions(), std::filesystem::perms::owner_all);
    EXPECT_FALSE(std::filesystem::is_symlink(file));
    EXPECT_EQ(rig.map().terrain.vertexCount(), 1);
    // The map check's findings came up too; a key closes them.
    EXPECT_FALSE(rig.ed().findings.empty());
    rig.tap('Q');

    // While the launcher reports running, a second F5 is refused.
    rig.tap(vk::F1 + 4);  // one at a time
    EXPECT_EQ(rig.lastLog(), "Play-test already running");
    // Once alive is false, the next frame sees the end, logs it and removes both the copy and its
    // folder.
    launcher.alive = false;
    rig.frame();
    EXPECT_EQ(rig.lastLog(), "Play-test ended");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(file.parent_path()));
    EXPECT_FALSE(std::filesystem::exists(".bfd"));
}

TEST(PlayTest, AGameThatRefusesTheMapHasItsReasonInTheLog) {
    Rig rig;
    FakeLauncher launcher;
    rig.program->setPlayTest(&launcher, "/opt/game");
    rig.map().terrain.addVertex(10, -10);
    rig.tap(vk::F1 + 4);
    rig.tap('Q');  // closes the map check's findings
    ASSERT_TRUE(launcher.alive);
    const std::filesystem::path file = launcher.arguments.at(2);
    const std::string refusal =
        "game: cannot read battlefield " + file.string() + ": not a battlefield file, or a damaged one";
    launcher.errors = refusal + "\nsomething after it\n";
    launcher.status = 1;
    launcher.alive = false;
    rig.frame();
    EXPECT_EQ(rig.lastLog(), refusal);
    EXPECT_FALSE(std::filesystem::exists(file.parent_path()));

    // Any other end, or a refusal with nothing said, is a plain end.
    for (const auto& [status, errors] : std::vector<std::pair<int, std::string>>{
             {0, "game: a warning\n"}, {-1, "killed\n"}, {1, ""}, {1, "\nlater line\n"}}) {
        // The same launcher is reused; Q closes the findings each start brings up.
        rig.tap(vk::F1 + 4);
        rig.tap('Q');
        ASSERT_EQ(rig.lastLog(), "Play-test started");
        launcher.errors = errors;
        launcher.status = status;
        launcher.alive = false;
        rig.frame();
        EXPECT_EQ(rig.lastLog(), "Play-test ended") << status << " " << errors;
    }
}

TEST(PlayTest, APrivateFolderNeverWritesThroughALinkAndRemovesOnlyWhatItWrote) {
    ScratchDirectory scratch;
    platform::PrivateFolder folder;
    ASSERT_TRUE(folder.create("velmora-test-", std::filesystem::current_path().string()));
    { std::ofstream("precious.txt") << "mine"; }
    // A link is planted inside the folder under a name the next write will try.
    std::filesystem::create_symlink(std::filesystem::absolute("precious.txt"),
                                    std::filesystem::path(folder.path()) / "planted.bfd");
    std::string path;
    // writeNewFile refuses a name that already exists, here the link, and a name leading out of
    // the folder.
    EXPECT_FALSE(folder.writeNewFile("planted.bfd", "map", &path));
    EXPECT_FALSE(folder.writeNewFile("../escape.bfd", "map", &path));
    EXPECT_FALSE(std::filesystem::exists("escape.bfd"));
    std::ifstream in("precious.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "mine");
    ASSERT_TRUE(folder.writeNewFile("map.bfd", "map", &path));
    // It also refuses a second write to a name it created itself; the path output is optional.
    EXPECT_FALSE(folder.writeNewFile("map.bfd", "again"));
    const std::string where = folder.path();
    // remove deletes only the files the folder wrote; the planted link is still there afterwards,
    // so the folder stays too.
    folder.remove();
    // Someone else's entry keeps the folder; what this folder wrote is gone.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::path(where) / "planted.bfd"));
}

TEST(Help, F1ShowsEveryControlOverTheView) {
    Rig rig;
    // F1 opens the help overlay, and the extra frame draws it so its texts are recorded.
    rig.tap(vk::F1);
    rig.frame();
    const auto texts = rig.texts();
    for (const char* line :
         {"Ctrl+Z undo    Ctrl+Shift+Z or Ctrl+Y redo", "Ctrl+G grid: off, 8, 16, 32 pixels",
          "Delete: delete the selected vertex, polygon, overlay, flag or zone"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), line), texts.end()) << line;
    // A second F1 closes it, so the next frame draws fewer texts.
    rig.tap(vk::F1);
    EXPECT_TRUE(rig.texts().size() < texts.size());
}

}  // namespace
}  // namespace editor_test
