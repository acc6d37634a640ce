/*
 * Checks a recorded battle by playing it again. A single-player replay runs through the whole game
 * program on test window, input, clock and sound devices, one frame per call, and prints each
 * checkpoint's digest when asked. A network replay goes through replaySeatBattle, which drives a
 * Simulation step by step, restores the shared generator around each step and compares the
 * checkpoints itself. Either way, the final losses and beaten sides are then held against the
 * replay's summary before a one-line report is written. Any failure returns 1 with a message on
 * the error stream.
 */
#include "Verify.h"

#include <cstdio>
#include <ostream>

#include "DiscardingGraphics.h"
#include "Simulation.h"
#include "net/BattleRecord.h"
#include "net/Lockstep.h"
#include "net/Seats.h"
#include "platform/testing/RecordingAudio.h"
#include "platform/testing/RecordingDevice.h"
#include "platform/testing/ScriptedInput.h"
#include "replay/ReplayFile.h"
#include "replay/SharedRandom.h"
#include "shell/GameProgram.h"

namespace battlesim {

namespace {

// Unfinished breaks out of the switch to share the fallback, so any value outside the listed
// outcomes also prints as unfinished.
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

// Prints 16 zero-padded lower-case hex digits; the 20-byte buffer holds them and the terminator.
std::string hex(std::uint64_t value) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Converts battle time units to seconds at 20 ms a unit, with two decimals: 150 units print as
// 3.00.
std::string seconds(double timeUnits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", timeUnits * 0.02);
    return text;
}

// 0 is easy and 2 is hard; every other value, 1 included, reads as average.
const char* difficultyName(std::uint8_t difficulty) {
    return difficulty == 0 ? "easy" : difficulty == 2 ? "hard" : "average";
}

// The end the replay's summary names must be the battle's.
bool endsAsSaid(const replay::Summary& summary, std::int32_t alliedLosses, std::int32_t axisLosses,
                bool alliedLost, bool axisLost) {
    // Losses must match exactly. A claimed win needs the other side beaten, but the winner need
    // not be unbeaten. Both-lost, abandoned and unfinished summaries add no condition on who is
    // beaten.
    return alliedLosses == summary.alliedLosses && axisLosses == summary.axisLosses &&
           !(summary.outcome == replay::Outcome::AlliedWon && !axisLost) &&
           !(summary.outcome == replay::Outcome::AxisWon && !alliedLost);
}

// replaySeatBattle compares the digests and stops at the first mismatch, so the callback only
// prints the matched ones, in checkpoint order, when digests is set.
int verifySeatReplay(const std::string& path, const replay::Replay& record, bool digests, std::ostream& out,
                     std::ostream& err) {
    const SeatBattleCheck check =
        replaySeatBattle(record, [&](const replay::Checkpoint& c, std::uint64_t digest) {
            if (digests)
                out << seconds(c.battleTime) << ' ' << hex(digest) << '\n';
        });
    // A record that is not a network one, a battlefield that fails to load and a digest mismatch
    // all come back as text in error; the summary is then not checked.
    if (!check.error.empty()) {
        err << "battlesim: " << path << ": " << check.error << '\n';
        return 1;
    }
    const replay::Summary& summary = record.summary;
    if (!endsAsSaid(summary, check.alliedLosses, check.axisLosses, check.alliedBeaten, check.axisBeaten)) {
        err << "battlesim: " << path << ": the battle ends otherwise than the replay says\n";
        return 1;
    }
    // Unlike the single-player report, this names the seats and the viewing seat instead of a
    // side, and counts the steps played rather than the summary's frames.
    out << "replay ok: map=" << summary.battlefieldName << " seats=" << record.seats.size()
        << " view_seat=" << record.viewSeat << " difficulty=" << difficultyName(summary.difficulty)
        << " result=" << outcomeName(summary.outcome) << " allied_losses=" << summary.alliedLosses
        << " axis_losses=" << summary.axisLosses << " seconds=" << seconds(summary.battleTime)
        << " steps=" << check.steps << " checkpoints=" << check.checkpoints << '\n';
    return 0;
}

}  // namespace

SeatBattleCheck replaySeatBattle(
    const replay::Replay& record,
    const std::function<void(const replay::Checkpoint&, std::uint64_t)>& reached) {
    SeatBattleCheck check;
    // record.network() splits the two kinds of replay; verifyReplay sends single-player ones
    // through the game program instead.
    if (!record.network()) {
        check.error = "not a network battle's replay";
        return check;
    }
    // Every machine starts the battle alike, whoever it seats: the Allied view and the lobby's
    // difficulty.
    const auto difficulty = static_cast<battle::Difficulty>(record.summary.difficulty);
    // The generator is restored from the header before the battlefield loads, because
    // loadTextUnseeded draws from the generator as it stands.
    replay::SharedRandom random;
    random.restore(record.header.generator);
    Simulation sim;
    const int loaded = sim.loadTextUnseeded(record.header.battlefield, battle::Side::Allied, difficulty);
    if (loaded != world::kLoadOk) {
        check.error = "the battlefield it holds does not load (" + std::to_string(loaded) + ")";
        return check;
    }
    // Captured after loading, so the first step starts from wherever loading left the generator.
    replay::GeneratorState generator = random.capture();
    net::Seats seats(net::playersOf(record));
    seats.raiseCaps(sim.allied(), sim.axis());

    // jump walks record.jumps and next walks the checkpoints, each only moving forward. Both lists
    // must be in frame order: an entry whose frame is already past is never matched, and it holds
    // back every entry behind it.
    std::size_t jump = 0;
    std::size_t next = 0;
    const std::vector<replay::Checkpoint>& checkpoints = record.checkpoints;
    for (std::uint32_t n = 0; n < record.steps.size(); ++n) {
        // A step's draws outside the battle leave the generator at the last one.
        for (; jump < record.jumps.size() && record.jumps[jump].frame == n; ++jump)
            generator = record.jumps[jump].state;
        // Each step starts from the state saved after the previous one, so draws made between
        // steps outside the battle cannot shift the battle's draws. A jump recorded for this frame
        // replaces that state first. For example, with a jump at frame 5, step 5 starts from the
        // jump's state and not from where step 4 left off.
        random.restore(generator);
        sim.stepSeats(net::fromReplay(record.steps[n], n), seats);
        generator = random.capture();
        check.steps = n + 1;
        // Digests are taken only on checkpoint frames. Once next reaches the end, every checkpoint
        // has been passed and the remaining steps just run.
        if (next == checkpoints.size() || checkpoints[next].frame != n)
            continue;
        // This uses stateDigest, the replay's digest, rather than battleDigest, so that it is
        // comparable with the recorded value.
        const std::uint64_t digest = sim.stateDigest();
        if (digest != checkpoints[next].digest) {
            // The message gives the step index, the battle clock at that step, and both digests in
            // hex.
            check.error = "the battle parts from the replay at step " + std::to_string(n) + " (" +
                          net::battleClock(n) + "): digest " + hex(digest) + ", the replay says " +
                          hex(checkpoints[next].digest);
            return check;
        }
        // The callback hears only digests that matched.
        if (reached)
            reached(checkpoints[next], digest);
        ++next;
        ++check.checkpoints;
    }
    // Read after the last step played, for endsAsSaid to compare with the summary.
    check.alliedLosses = sim.allied().losses;
    check.axisLosses = sim.axis().losses;
    check.alliedBeaten = sim.alliedBeaten();
    check.axisBeaten = sim.axisBeaten();
    return check;
}

int verifyReplay(const std::string& path, const std::string& version, bool digests, std::ostream& out,
                 std::ostream& err) {
    replay::Replay record;
    // The version string is handed to the reader along with the path.
    const replay::ReadResult read = replay::readReplay(path, version, record);
    if (read.status != replay::ReadStatus::Ok) {
        err << "battlesim: " << read.message << '\n';
        return 1;
    }
    if (record.network())
        return verifySeatReplay(path, record, digests, out, err);
    // The summary and checkpoints are copied before record is moved into the game below, after
    // which record cannot be read for them.
    const replay::Summary summary = record.summary;
    const std::vector<replay::Checkpoint> checkpoints = record.checkpoints;

    // The game itself, on stand-ins for the window, the devices and the sound.
    app::GameConfig config;
    // The recorded screen size is used, since the camera is placed from the configured width and
    // height. The window stays windowed and music is off.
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
    // The game takes ownership of the record; a record it refuses ends the check here.
    if (!game.watchReplay(std::move(record), error)) {
        err << "battlesim: " << path << ": " << error << '\n';
        return 1;
    }
    if (!game.start(error)) {
        err << "battlesim: " << error << '\n';
        return 1;
    }
    std::size_t next = 0;
    // Plays one frame per call until advanceReplay returns false. Any error it records is read
    // from watchError after the loop.
    while (game.advanceReplay(1, false)) {
        // frame() has already moved past the frame just played; after the first call it is 1 and
        // played is 0, which is the index checkpoints are keyed by.
        const std::uint32_t played = game.playback()->frame() - 1;
        // This loop only prints digests, in order, on checkpoint frames. Its own check is the
        // losses and outcome comparison after playback.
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
    // The same rule as endsAsSaid, written out inline: exact losses, and a claimed win needs the
    // other side beaten.
    if (game.allied().losses != summary.alliedLosses || game.axis().losses != summary.axisLosses ||
        (summary.outcome == replay::Outcome::AlliedWon && !axisLost) ||
        (summary.outcome == replay::Outcome::AxisWon && !alliedLost)) {
        err << "battlesim: " << path << ": the battle ends otherwise than the replay says\n";
        return 1;
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", summary.battleTime * 0.02);
    // Side 0 prints as allied and any other value as axis. The difficulty uses the same mapping as
    // difficultyName.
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
