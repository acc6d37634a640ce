// A timed run of the game's own battle frame, on the battle runner's stand-in devices (the frame
// builds every draw and discards it), for what replays cost and give:
//  - recording: two games fight the same battle (same battlefield, same scripted player, same
//    clock), one recording and one not, in interleaved blocks of frames; each block's time per
//    frame, medians. The generator is handed from one game to the other between blocks, so both
//    battles draw exactly the same numbers; their digests are compared at the end.
//  - the replay kept of that battle: its size;
//  - skipping: the replay simulated unseen, as the game's skip ahead and `battlesim --verify` do,
//    in battle seconds per second of CPU time, three runs, median.
// Times are the thread's CPU time.
// Usage: bench_replay_battle <data dir> [--map Maps/NAME.bfd] [--minutes N] [--block N]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DiscardingGraphics.h"
#include "platform/testing/RecordingAudio.h"
#include "platform/testing/RecordingDevice.h"
#include "platform/testing/ScriptedInput.h"
#include "replay/ReplayFile.h"
#include "replay/SharedRandom.h"
#include "shell/GameProgram.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::testing;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// The thread's CPU time: the machine is shared, and wall time would count the other programs.
double cpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

app::GameConfig benchConfig() {
    app::GameConfig config;
    config.width = 1024;
    config.height = 768;
    config.fullscreen = false;
    config.music = true;
    return config;
}

// A restless player with a generator of his own: keys held for runs of frames, the mouse
// wandering, shots and the odd throw; 16 or 17 ms a frame, as a display at 60 Hz gives.
struct Player {
    std::uint32_t state = 12345;
    std::uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

// One game on stand-in devices, its battle started straight on a battlefield.
struct StandInGame {
    battlesim::DiscardingGraphics graphics;
    FakeWindow window;
    ScriptedMouseSystem mice;
    ScriptedKeyboard keyboard;
    SettableClock clock;
    RecordingAudio audio;
    std::unique_ptr<shell::GameProgram> game;
    Player player;
    int frame = 0;

    bool open(const app::GameConfig& config, const std::string& map, const std::string& replays) {
        game = std::make_unique<shell::GameProgram>(
            config, shell::PlatformServices{window, graphics, mice, keyboard, clock, audio});
        if (!replays.empty())
            game->setReplays(replays, "bench");
        shell::DirectBattle direct;
        direct.file = map;
        game->setDirectBattle(direct);
        std::string error;
        if (!game->start(error)) {
            std::fprintf(stderr, "bench_replay_battle: %s\n", error.c_str());
            return false;
        }
        return true;
    }

    void play() {
        if (frame % 15 == 0) {
            keyboard.releaseAll();
            for (int key : {'A', 'D', 'S', 'W'}) {
                if (player.next() % 4 == 0)
                    keyboard.press(key);
            }
        }
        const int dx = static_cast<int>(player.next() % 21) - 10;
        const int dy = static_cast<int>(player.next() % 13) - 6;
        const bool left = player.next() % 3 == 0;
        mice.queue(dx, dy, left, player.next() % 40 == 0);
        clock.now += 16 + player.next() % 2;
        game->runFrame();
        ++frame;
    }
};

int run(const std::string& map, int minutes, int block) {
    const fs::path replays =
        fs::temp_directory_path() / ("velmora-bench-replays-" + std::to_string(::getpid()));
    const app::GameConfig config = benchConfig();
    replay::SharedRandom random;

    // Both games start from the same generator state.
    random.seed(1);
    const replay::GeneratorState start = random.capture();
    StandInGame recording, plain;
    if (!recording.open(config, map, replays.string()))
        return 1;
    replay::GeneratorState recordingState = random.capture();
    random.restore(start);
    if (!plain.open(config, map, ""))
        return 1;
    replay::GeneratorState plainState = random.capture();

    const int frames = minutes * 60 * 60;
    std::vector<double> withRecording, without;
    for (int done = 0; done < frames; done += block) {
        const int n = std::min(block, frames - done);
        // Which game goes first alternates, so neither always follows the other.
        for (int turn = 0; turn < 2; ++turn) {
            const bool recorded = (turn == 0) == ((done / block) % 2 == 0);
            StandInGame& g = recorded ? recording : plain;
            random.restore(recorded ? recordingState : plainState);
            const double t = cpuSeconds();
            for (int i = 0; i < n; ++i)
                g.play();
            (recorded ? withRecording : without).push_back((cpuSeconds() - t) * 1e6 / n);
            (recorded ? recordingState : plainState) = random.capture();
        }
    }
    const bool same = recording.game->battleDigest() == plain.game->battleDigest();
    std::printf("battlefield %s, %d frames in blocks of %d, medians of %zu blocks per game\n", map.c_str(),
                frames, block, without.size());
    std::printf("frame without recording: %.1f us\n", median(without));
    std::printf("frame with recording:    %.1f us\n", median(withRecording));
    std::printf("recording adds:          %+.2f %% (same battle in both games: %s)\n",
                (median(withRecording) / median(without) - 1.0) * 100.0, same ? "yes" : "NO");

    recording.game->keepReplay();
    const std::string file = recording.game->lastReplayFile();
    if (file.empty()) {
        std::fprintf(stderr, "bench_replay_battle: no replay was kept\n");
        return 1;
    }
    std::error_code ignored;
    std::printf("replay of %d minutes: %ju bytes\n", minutes,
                static_cast<std::uintmax_t>(fs::file_size(file, ignored)));

    replay::Replay record;
    const replay::ReadResult read = replay::readReplay(file, "bench", record);
    fs::remove_all(replays, ignored);
    if (read.status != replay::ReadStatus::Ok) {
        std::fprintf(stderr, "bench_replay_battle: %s\n", read.message.c_str());
        return 1;
    }
    const double battleSeconds = record.summary.battleTime * 0.02;
    std::printf(
        "  %zu frames, %zu generator jumps, %zu checkpoints, battlefield %zu bytes; losses %d allied, %d "
        "axis\n",
        record.frames.size(), record.jumps.size(), record.checkpoints.size(),
        record.header.battlefield.size(), record.summary.alliedLosses, record.summary.axisLosses);
    std::vector<double> speeds;
    for (int i = 0; i < 3; ++i) {
        StandInGame watcher;
        watcher.game = std::make_unique<shell::GameProgram>(
            config, shell::PlatformServices{watcher.window, watcher.graphics, watcher.mice, watcher.keyboard,
                                            watcher.clock, watcher.audio});
        std::string error;
        if (!watcher.game->watchReplay(record, error) || !watcher.game->start(error)) {
            std::fprintf(stderr, "bench_replay_battle: %s\n", error.c_str());
            return 1;
        }
        const double t = cpuSeconds();
        while (watcher.game->advanceReplay(600, false)) {
        }
        const double cpu = cpuSeconds() - t;
        if (!watcher.game->watchError().empty()) {
            std::fprintf(stderr, "bench_replay_battle: %s\n", watcher.game->watchError().c_str());
            return 1;
        }
        speeds.push_back(battleSeconds / cpu);
        std::printf("skipped %.1f battle seconds in %.2f s of CPU time: %.0f x real time\n", battleSeconds,
                    cpu, speeds.back());
    }
    std::printf("skip ahead, median: %.0f x real time\n", median(speeds));
    return same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string data, map = "Maps/Monsoon.bfd";
    int minutes = 10, block = 300;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--map")
            map = next();
        else if (a == "--minutes")
            minutes = std::max(1, std::atoi(next().c_str()));
        else if (a == "--block")
            block = std::max(1, std::atoi(next().c_str()));
        else
            data = a;
    }
    if (data.empty() || ::chdir(data.c_str()) != 0) {
        std::fprintf(
            stderr,
            "usage: bench_replay_battle <data dir> [--map Maps/NAME.bfd] [--minutes N] [--block N]\n");
        return 2;
    }
    return run(map, minutes, block);
}
