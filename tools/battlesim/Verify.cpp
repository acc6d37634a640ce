#include "Verify.h"

#include <cstdio>
#include <ostream>

#include "DiscardingGraphics.h"
#include "platform/testing/RecordingAudio.h"
#include "platform/testing/RecordingDevice.h"
#include "platform/testing/ScriptedInput.h"
#include "replay/ReplayFile.h"
#include "shell/GameProgram.h"

namespace battlesim {

namespace {

const char* outcomeName(replay::Outcome outcome) {
    switch (outcome) {
        case replay::Outcome::AlliedWon:
            return "allied-won";
        case replay::Outcome::AxisWon:
            return "axis-won";
        case replay::Outcome::BothLost:
            return "both-lost";
        case replay::Outcome::Abandoned:
            return "abandoned";
        case replay::Outcome::Unfinished:
            break;
    }
    return "unfinished";
}

std::string hex(std::uint64_t value) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

int verifyReplay(const std::string& path, const std::string& version, bool digests, std::ostream& out,
                 std::ostream& err) {
    replay::Replay record;
    const replay::ReadResult read = replay::readReplay(path, version, record);
    if (read.status != replay::ReadStatus::Ok) {
        err << "battlesim: " << read.message << '\n';
        return 1;
    }
    const replay::Summary summary = record.summary;
    const std::vector<replay::Checkpoint> checkpoints = record.checkpoints;

    // The game itself, on stand-ins for the window, the devices and the sound.
    app::GameConfig config;
    config.width = record.header.screenWidth;
    config.height = record.header.screenHeight;
    config.fullscreen = false;
    config.music = false;
    DiscardingGraphics graphics;
    platform::testing::FakeWindow window;
    platform::testing::ScriptedMouseSystem mice;
    platform::testing::ScriptedKeyboard keyboard;
    platform::testing::SettableClock clock;
    platform::testing::RecordingAudio audio;
    shell::GameProgram game(config, {window, graphics, mice, keyboard, clock, audio});
    std::string error;
    if (!game.watchReplay(std::move(record), error)) {
        err << "battlesim: " << path << ": " << error << '\n';
        return 1;
    }
    if (!game.start(error)) {
        err << "battlesim: " << error << '\n';
        return 1;
    }
    std::size_t next = 0;
    while (game.advanceReplay(1, false)) {
        const std::uint32_t played = game.playback()->frame() - 1;
        if (digests && next < checkpoints.size() && checkpoints[next].frame == played) {
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%.2f", checkpoints[next].battleTime * 0.02);
            out << seconds << ' ' << hex(game.battleDigest()) << '\n';
            ++next;
        }
    }
    if (!game.watchError().empty()) {
        err << "battlesim: " << path << ": " << game.watchError() << '\n';
        return 1;
    }
    const bool alliedLost = game.allied().isBeaten();
    const bool axisLost = game.axis().isBeaten();
    if (game.allied().losses != summary.alliedLosses || game.axis().losses != summary.axisLosses ||
        (summary.outcome == replay::Outcome::AlliedWon && !axisLost) ||
        (summary.outcome == replay::Outcome::AxisWon && !alliedLost)) {
        err << "battlesim: " << path << ": the battle ends otherwise than the replay says\n";
        return 1;
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", summary.battleTime * 0.02);
    out << "replay ok: map=" << summary.battlefieldName << " side=" << (summary.side == 0 ? "allied" : "axis")
        << " difficulty="
        << (summary.difficulty == 0   ? "easy"
            : summary.difficulty == 2 ? "hard"
                                      : "average")
        << " result=" << outcomeName(summary.outcome) << " allied_losses=" << summary.alliedLosses
        << " axis_losses=" << summary.axisLosses << " seconds=" << seconds << " frames=" << summary.frames
        << " checkpoints=" << checkpoints.size() << '\n';
    return 0;
}

}  // namespace battlesim
