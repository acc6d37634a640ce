// Every battle the player fights is recorded, and the record plays the same battle again: with
// a person playing, music choosing tracks, rain falling, pauses and the end screen.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "GameRig.h"
#include "replay/ReplayFile.h"

using game_test::Rig;

namespace {

constexpr const char* kVersion = "test-version";

// Input of a restless player, from a generator of its own so the game's is left alone.
struct Player {
    std::uint32_t state = 12345;
    std::uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // One frame of play: keys held for runs of frames, the mouse wandering, shots and throws.
    void play(Rig& rig, int frame) {
        if (frame % 15 == 0) {
            rig.keyboard.releaseAll();
            for (int key : {'A', 'D', 'S', 'W'}) {
                if (next() % 4 == 0)
                    rig.keyboard.press(key);
            }
        }
        const float dx = static_cast<float>(static_cast<int>(next() % 21) - 10);
        const float dy = static_cast<float>(static_cast<int>(next() % 13) - 6);
        const bool left = next() % 3 == 0;
        rig.mice.queue(static_cast<int>(dx), static_cast<int>(dy), left, next() % 40 == 0);
        // 16 or 17 ms, as a display at 60 Hz gives.
        rig.frame(16 + next() % 2);
    }
};

struct Recorded {
    std::string file;
    int alliedLosses = 0;
    int axisLosses = 0;
};

// A skirmish on a rainy battlefield with music on, played for `frames` frames with a pause in the
// middle, then left with Escape (twice: the pause menu's Exit, then the end screen).
// The game of `rig` replaced by a fresh one, as a new start of the program would give.
void freshGame(Rig& rig) {
    rig.game.reset();
    rig.game = std::make_unique<shell::GameProgram>(
        rig.config,
        shell::PlatformServices{rig.window, rig.graphics, rig.mice, rig.keyboard, rig.clock, rig.audio});
}

Recorded recordBattle(Rig& rig, int frames) {
    // A play list, so the music picks a track as the battle starts (the files need not exist).
    std::filesystem::create_directories("Music");
    std::ofstream("Music/music.txt") << "2\nMusic/one.ogg 0.5\nMusic/two.ogg 0.7\n";
    rig.game->setReplays("Replays", kVersion);
    rig.start();
    rig.frame();
    rig.clickItem(rig.game->menus().title, rig.game->menus().titleSkirmish);
    rig.clickItem(rig.game->menus().skirmish, rig.game->menus().weather);  // rain on
    rig.clickItem(rig.game->menus().skirmish, rig.game->menus().start);
    Player player;
    for (int frame = 0; frame < frames; ++frame) {
        if (frame == frames / 2) {
            rig.keyboard.releaseAll();
            rig.holdKey(platform::vk::Escape, 2);
            rig.clickItem(rig.game->menus().pause, rig.game->menus().resume);
        }
        player.play(rig, frame);
    }
    rig.keyboard.releaseAll();
    // The buttons up, so the pause menu's Exit is a click of its own.
    rig.mice.queue(0, 0, false, false);
    rig.frame();
    Recorded out;
    out.alliedLosses = rig.game->allied().losses;
    out.axisLosses = rig.game->axis().losses;
    rig.holdKey(platform::vk::Escape, 1);
    rig.clickItem(rig.game->menus().pause, rig.game->menus().pauseExit);
    rig.holdKey(platform::vk::Escape, 1);  // leaves the end screen for the title
    out.file = rig.game->lastReplayFile();
    return out;
}

}  // namespace

TEST(Replay, ABattlePlayedByAPersonPlaysAgainBitForBit) {
    Rig rig(800, 600);
    const Recorded fought = recordBattle(rig, 3000);
    ASSERT_FALSE(fought.file.empty());
    EXPECT_GT(fought.alliedLosses + fought.axisLosses, 0);

    replay::Replay record;
    const replay::ReadResult read = replay::readReplay(fought.file, kVersion, record);
    ASSERT_EQ(read.status, replay::ReadStatus::Ok) << read.message;
    EXPECT_EQ(record.summary.battlefieldName, "Alpha.bfd");
    EXPECT_EQ(record.summary.outcome, replay::Outcome::Abandoned);
    EXPECT_TRUE(record.summary.weather);
    EXPECT_GE(record.checkpoints.size(), 8u);
    // The play list's pick at the start of the battle is a draw from outside the battle.
    ASSERT_FALSE(record.jumps.empty());
    EXPECT_EQ(record.jumps.front().frame, 0u);

    // Watched in a fresh game, frame by frame, unseen: every digest matches and the battle ends
    // where it ended.
    freshGame(rig);
    Rig& watcher = rig;
    std::string error;
    ASSERT_TRUE(watcher.game->watchReplay(record, error)) << error;
    watcher.start();
    while (watcher.game->advanceReplay(1, false)) {
    }
    EXPECT_EQ(watcher.game->watchError(), "");
    EXPECT_TRUE(watcher.game->playback()->finished());
    EXPECT_EQ(watcher.game->allied().losses, fought.alliedLosses);
    EXPECT_EQ(watcher.game->axis().losses, fought.axisLosses);

    // Watched again in the same game, drawn at 4x with skips: the same battle.
    ASSERT_TRUE(watcher.game->watchReplay(record, error)) << error;
    while (watcher.game->advanceReplay(4, true)) {
    }
    EXPECT_EQ(watcher.game->watchError(), "");
    EXPECT_EQ(watcher.game->allied().losses, fought.alliedLosses);
    EXPECT_EQ(watcher.game->axis().losses, fought.axisLosses);
}

TEST(Replay, AChangedInputIsCaughtAtTheNextDigest) {
    Rig rig(800, 600);
    const Recorded fought = recordBattle(rig, 2000);
    replay::Replay record;
    ASSERT_EQ(replay::readReplay(fought.file, kVersion, record).status, replay::ReadStatus::Ok);

    // One frame lasts a little longer than it did: everything moving moves further.
    ASSERT_GE(record.checkpoints.size(), 4u);
    const std::uint32_t changed = record.checkpoints[2].frame + 1;
    ASSERT_TRUE(record.frames[changed].flags & replay::kAdvances);
    record.frames[changed].elapsed += 0.05f;
    freshGame(rig);
    Rig& watcher = rig;
    std::string error;
    ASSERT_TRUE(watcher.game->watchReplay(record, error)) << error;
    watcher.start();
    while (watcher.game->advanceReplay(16, false)) {
    }
    const std::string expected = "This replay does not match this version of the game at " +
                                 replay::clockText(record.checkpoints[3].battleTime);
    EXPECT_EQ(watcher.game->watchError(), expected);
    EXPECT_EQ(watcher.game->playback()->frame(), record.checkpoints[3].frame + 1);
}

TEST(Replay, OnlyTheNewestAutomaticReplaysAreKeptAndAFailedSaveLosesOnlyTheRecord) {
    Rig rig(800, 600);
    std::filesystem::create_directories("Replays");
    // Fifty-one older automatic ones, and one the player named himself.
    for (int i = 0; i < 51; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "Replays/2020-01-01_00-00-%02d_Old.vmr", i);
        std::ofstream(name) << "old";
    }
    std::ofstream("Replays/my best battle.vmr") << "mine";
    const Recorded fought = recordBattle(rig, 100);
    ASSERT_FALSE(fought.file.empty());
    int automatic = 0;
    for (const auto& entry : std::filesystem::directory_iterator("Replays"))
        automatic += entry.path().filename().string().rfind("20", 0) == 0 ? 1 : 0;
    EXPECT_EQ(automatic, 50);
    EXPECT_FALSE(std::filesystem::exists("Replays/2020-01-01_00-00-00_Old.vmr"));
    EXPECT_FALSE(std::filesystem::exists("Replays/2020-01-01_00-00-01_Old.vmr"));
    EXPECT_TRUE(std::filesystem::exists("Replays/2020-01-01_00-00-02_Old.vmr"));
    EXPECT_TRUE(std::filesystem::exists("Replays/my best battle.vmr"));
    EXPECT_TRUE(std::filesystem::exists(fought.file));

    // A folder that cannot be written: the battle goes on and ends as ever, without a record.
    freshGame(rig);
    Rig& again = rig;
    std::ofstream("NotAFolder") << "x";
    again.game->setReplays("NotAFolder/Replays", kVersion);
    again.start();
    again.startBattle();
    for (int i = 0; i < 50; ++i)
        again.frame();
    again.holdKey(platform::vk::Escape, 1);
    again.clickItem(again.game->menus().pause, again.game->menus().pauseExit);
    again.holdKey(platform::vk::Escape, 1);
    EXPECT_TRUE(again.game->menus().title.visible);
    EXPECT_EQ(again.game->lastReplayFile(), "");
}

TEST(Replay, TheReplaysScreenListsTheBattlesAndWatchesTheChosenOne) {
    Rig rig(800, 600);
    const Recorded fought = recordBattle(rig, 200);
    ASSERT_FALSE(fought.file.empty());
    std::ofstream("Replays/broken.vmr") << "not a replay";
    shell::GameProgram& game = *rig.game;
    shell::ReplayScreen& screen = game.replayScreen();
    ASSERT_TRUE(game.menus().title.visible);
    rig.frame();
    ASSERT_TRUE(screen.extras.visible);
    rig.clickItem(screen.extras, screen.replaysItem);
    EXPECT_TRUE(screen.shown());
    EXPECT_FALSE(game.menus().title.visible);
    EXPECT_FALSE(game.battleAdvances());
    rig.frame();
    EXPECT_TRUE(rig.drewText("VELMORA"));
    // The newest first; the damaged file is listed by name with why.
    const std::vector<shell::ReplayListEntry> rows = shell::listReplays("Replays", kVersion);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].path, "Replays/" + std::filesystem::path(fought.file).filename().string());
    EXPECT_NE(rows[0].label.find("Alpha   Allied   Easy   Left"), std::string::npos) << rows[0].label;
    EXPECT_NE(rows[1].label.find("broken.vmr   (damaged)"), std::string::npos) << rows[1].label;
    EXPECT_TRUE(rig.drewText(rows[0].label));

    // A damaged one says why and stays on the list; the good one is watched.
    const auto rowItem = [&](int row) {
        int seen = -1;
        for (const auto& item : screen.list.items())
            if (std::string(item->label).find("   ") != std::string::npos && ++seen == row)
                return item.get();
        return static_cast<render::MenuItem*>(nullptr);
    };
    rig.clickItem(screen.list, rowItem(1));
    EXPECT_TRUE(screen.shown());
    EXPECT_FALSE(game.watching());
    rig.clickItem(screen.list, rowItem(0));
    EXPECT_TRUE(game.watching());
    EXPECT_FALSE(screen.shown());
    for (int i = 0; i < 20; ++i)
        rig.frame();
    EXPECT_GT(game.playback()->frame(), 0u);
    // The battle is watched without the title's panels.
    EXPECT_FALSE(screen.extras.visible);
    for (const char* label : {"Replays", "Host", "Join"})
        EXPECT_FALSE(rig.drewText(label)) << label;
    // Escape leaves the replay for the list, a second press the list for the title.
    rig.holdKey(platform::vk::Escape, 3);
    EXPECT_FALSE(game.watching());
    EXPECT_TRUE(screen.shown());
    rig.frame();  // Escape up
    rig.holdKey(platform::vk::Escape, 1);
    EXPECT_FALSE(screen.shown());
    EXPECT_TRUE(game.menus().title.visible);
    // Back on the title, its panels are there again.
    rig.frame();
    EXPECT_TRUE(screen.extras.visible);
    EXPECT_TRUE(rig.drewText("Host"));
}

// As the command line's --replay starts it: watched in place of the title, the game ending with
// it. The title's panel of Replays, Host and Join is neither shown nor drawn over the battle.
TEST(Replay, AReplayWatchedInPlaceOfTheTitleShowsNoTitlePanel) {
    Rig rig(800, 600);
    const Recorded fought = recordBattle(rig, 200);
    ASSERT_FALSE(fought.file.empty());
    replay::Replay record;
    ASSERT_EQ(replay::readReplay(fought.file, kVersion, record).status, replay::ReadStatus::Ok);

    freshGame(rig);
    std::string error;
    ASSERT_TRUE(rig.game->watchReplay(std::move(record), error)) << error;
    rig.game->setWatchOnly();
    rig.game->setReplays("Replays", kVersion);
    rig.start();
    const shell::ReplayScreen& screen = rig.game->replayScreen();
    int drawnFrames = 0;
    for (int i = 0; i < 60 && rig.game->watching(); ++i) {
        rig.frame();
        ++drawnFrames;
        EXPECT_FALSE(screen.extras.visible) << "frame " << i;
        for (const char* label : {"Replays", "Host", "Join"})
            EXPECT_FALSE(rig.drewText(label)) << label << " at frame " << i;
        // The replay's own bar is what the frame shows beside the battle.
        const auto texts = rig.texts();
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                [](const std::string& t) { return t.rfind("Replay  ", 0) == 0; }))
            << "frame " << i;
    }
    EXPECT_EQ(drawnFrames, 60);
    EXPECT_GT(rig.game->playback()->frame(), 0u);
    // Leaving it ends the game; the title is never shown.
    rig.holdKey(platform::vk::Escape, 1);
    EXPECT_TRUE(rig.window.quit);
}

// A battle the game opens with, before the title's weather has ever been scattered, and left by
// closing the window: the record holds the weather as the first frame found it.
TEST(Replay, ADirectBattleClosedByTheWindowPlaysAgain) {
    Rig rig(800, 600);
    rig.game->setReplays("Replays", kVersion);
    shell::DirectBattle direct;
    direct.file = "Maps/Alpha.bfd";  // snow
    direct.team = shell::kTeamAxis;
    rig.game->setDirectBattle(direct);
    rig.start();
    Player player;
    for (int frame = 0; frame < 1500; ++frame)
        player.play(rig, frame);
    rig.game->shutdown();
    const std::string file = rig.game->lastReplayFile();
    ASSERT_FALSE(file.empty());
    replay::Replay record;
    ASSERT_EQ(replay::readReplay(file, kVersion, record).status, replay::ReadStatus::Ok);
    EXPECT_EQ(record.summary.outcome, replay::Outcome::Unfinished);
    EXPECT_EQ(record.summary.side, 1);

    freshGame(rig);
    std::string error;
    ASSERT_TRUE(rig.game->watchReplay(record, error)) << error;
    rig.start();
    while (rig.game->advanceReplay(1, false)) {
    }
    EXPECT_EQ(rig.game->watchError(), "");
    EXPECT_TRUE(rig.game->playback()->finished());
}

// A battle decided at once (the player's side has no flag), then ten seconds on the end screen:
// the record and its length end at the result, and the list shows the battle's length.
TEST(Replay, TheRecordEndsAtTheBattlesResult) {
    Rig rig(800, 600);
    game_test::writeBattlefield("Maps/Lost.bfd", 2000, 0, 0, 1);
    rig.game->setReplays("Replays", kVersion);
    shell::DirectBattle direct;
    direct.file = "Maps/Lost.bfd";
    direct.team = shell::kTeamAllied;
    rig.game->setDirectBattle(direct);
    rig.start();
    for (int i = 0; i < 500; ++i)
        rig.frame();
    ASSERT_TRUE(rig.drewText("DEFEAT"));
    ASSERT_TRUE(rig.game->battleAdvances());
    rig.holdKey(platform::vk::Escape, 1);
    EXPECT_TRUE(rig.window.quit);
    rig.game->shutdown();

    const std::string file = rig.game->lastReplayFile();
    ASSERT_FALSE(file.empty());
    replay::Replay record;
    ASSERT_EQ(replay::readReplay(file, kVersion, record).status, replay::ReadStatus::Ok);
    EXPECT_EQ(record.summary.outcome, replay::Outcome::AxisWon);
    ASSERT_FALSE(record.frames.empty());
    EXPECT_LT(record.frames.size(), 50u);
    EXPECT_EQ(record.summary.frames, record.frames.size());
    double advanced = 0.0;
    for (const replay::FrameInput& f : record.frames)
        if (f.flags & replay::kAdvances)
            advanced += f.elapsed;
    EXPECT_NEAR(record.summary.battleTime, advanced, 1e-3);
    EXPECT_LT(record.summary.battleTime, 50.0);  // under a second of battle
    const std::vector<shell::ReplayListEntry> rows = shell::listReplays("Replays", kVersion);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].label.find("Defeat   0:00"), std::string::npos) << rows[0].label;

    // Watched, it plays to the result and ends there.
    freshGame(rig);
    std::string error;
    ASSERT_TRUE(rig.game->watchReplay(record, error)) << error;
    rig.start();
    while (rig.game->advanceReplay(1, false)) {
    }
    EXPECT_EQ(rig.game->watchError(), "");
    EXPECT_TRUE(rig.game->playback()->finished());
    EXPECT_TRUE(rig.game->allied().isBeaten());
}
