// Replays: every battle the player fights is recorded as its input stream; a recorded battle is
// watched by running its frames through the same battle part of the frame.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "replay/Digest.h"
#include "replay/ReplayFile.h"
#include "replay/ReplayNames.h"
#include "shell/GameProgram.h"

namespace shell {

namespace {

namespace fs = std::filesystem;

// Automatic replays are named "YYYY-MM-DD_HH-MM-SS_<battlefield>.vmr"; only names of that shape
// are ever removed to make room, so a replay the player renamed stays.
using replay::kReplayExtension;
constexpr std::size_t kStampLength = 19;
constexpr std::size_t kKeptReplays = 50;

bool isAutomaticName(const std::string& name) {
    if (name.size() <= kStampLength + 1 + 4 || name.compare(name.size() - 4, 4, kReplayExtension) != 0 ||
        name[kStampLength] != '_')
        return false;
    for (std::size_t i = 0; i < kStampLength; ++i) {
        const char c = name[i];
        const bool separator = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
        const bool ok = separator ? (c == (i == 10 ? '_' : '-')) : (c >= '0' && c <= '9');
        if (!ok)
            return false;
    }
    return true;
}

// Removes the oldest automatic replays beyond the newest kKeptReplays.
void pruneReplays(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (isAutomaticName(name) && entry.is_regular_file(error))
            names.push_back(name);
    }
    if (names.size() <= kKeptReplays)
        return;
    std::sort(names.begin(), names.end());
    for (std::size_t i = 0; i + kKeptReplays < names.size(); ++i)
        fs::remove(fs::path(folder) / names[i], error);
}

}  // namespace

void GameProgram::setReplays(std::string folder, std::string version) {
    replayFolder_ = std::move(folder);
    version_ = std::move(version);
}

std::uint64_t GameProgram::battleDigest() const {
    return replay::battleDigest(
        {battle_.allied, battle_.axis, battle_.effects, battle_.objects, camera_.x, camera_.y});
}

void GameProgram::beginRecording(const std::string& fileName, const replay::GeneratorState& beforeLoad) {
    if (replayFolder_.empty() || watching())
        return;
    replay::Header header;
    header.gameVersion = version_;
    header.battlefield = battle_.fileBytes();
    header.themeDirectory = battle_.settings.themeDirectory;
    header.generator = beforeLoad;
    header.screenWidth = config_.width;
    header.screenHeight = config_.height;
    header.selectedClass = classChoice_.selectedClass;
    header.classKeyLatch = classChoice_.classKeyLatch;
    replay::Summary summary;
    summary.battlefieldName = fs::path(fileName).filename().string();
    summary.side = frontEnd_.team == kTeamAllied ? 0 : 1;
    summary.difficulty = static_cast<std::uint8_t>(std::clamp(frontEnd_.difficulty, 0, 2));
    summary.weather = frontEnd_.weatherEnabled;
    summary.recordedAt = static_cast<std::int64_t>(std::time(nullptr));
    recorder_.begin(std::move(header), std::move(summary), random_.capture());
    battleTime_ = 0.0;
}

void GameProgram::runRecordedFrame() {
    const replay::FrameInput frame = readFrameInput();
    if (recorder_.active() && recorder_.current().frames.empty()) {
        // The weather as the battle's first frame finds it: a battle the game starts with may
        // start before the weather's drops are first scattered.
        std::vector<float>& weather = recorder_.header().weather;
        weather.clear();
        for (const WeatherParticle& p : weather_.particles)
            weather.insert(weather.end(), {p.x, p.y, p.fallSpeed, p.phase, p.period});
    }
    if (recorder_.active())
        recorder_.frameStarts(frame, random_.capture());
    runBattlePart(frame, true);
    if (recorder_.active())
        recorder_.frameEnds(random_.capture(), battleTime_, [this] { return battleDigest(); });
    // The record is the battle up to its result; the time the end screen stays up is not the
    // battle's.
    if (recorder_.active() && battleDecided())
        keepReplay();
}

void GameProgram::keepReplay() {
    if (!recorder_.active())
        return;
    const replay::Outcome outcome = replayOutcome();
    const replay::Replay record = recorder_.finish(outcome, battle_.allied.losses, battle_.axis.losses);
    if (!record.frames.empty())
        keepRecord(record);
}

replay::Outcome GameProgram::replayOutcome() const {
    const bool alliedLost = battle_.allied.isBeaten();
    const bool axisLost = battle_.axis.isBeaten();
    return alliedLost && axisLost      ? replay::Outcome::BothLost
           : alliedLost                ? replay::Outcome::AxisWon
           : axisLost                  ? replay::Outcome::AlliedWon
           : frontEnd_.battleAbandoned ? replay::Outcome::Abandoned
                                       : replay::Outcome::Unfinished;
}

void GameProgram::keepNetReplay() {
    if (!net_ || !net_->recorder.recording())
        return;
    const replay::Outcome outcome = replayOutcome();
    net_->recorder.end(outcome, battle_.allied.losses, battle_.axis.losses, battleTime_);
    const replay::Replay record = net_->recorder.take();
    if (!record.steps.empty() && !replayFolder_.empty())
        keepRecord(record);
}

void GameProgram::keepRecord(const replay::Replay& record) {
    std::error_code ignored;
    fs::create_directories(replayFolder_, ignored);
    const std::string path =
        (fs::path(replayFolder_) /
         replay::automaticReplayName(record.summary.recordedAt, record.summary.battlefieldName))
            .string();
    std::string error;
    if (!replay::writeReplay(path, record, error)) {
        // The battle is over either way; only its record is lost.
        std::fprintf(stderr, "game: the replay of this battle was not kept: %s\n", error.c_str());
        return;
    }
    lastReplayFile_ = path;
    pruneReplays(replayFolder_);
}

bool GameProgram::canWatch(const replay::Replay& record, const app::GameConfig& config, std::string& error) {
    const replay::Header& header = record.header;
    // A network battle's camera and weather are the watcher's own: any screen will do.
    if (record.network())
        return true;
    if (header.screenWidth != config.width || header.screenHeight != config.height) {
        // The battle's culling, camera and weather follow the screen's size.
        error = "it was recorded at a screen of " + std::to_string(header.screenWidth) + " x " +
                std::to_string(header.screenHeight) + " pixels and the game is set to " +
                std::to_string(config.width) + " x " + std::to_string(config.height);
        return false;
    }
    if (header.weather.size() != static_cast<std::size_t>(kWeatherParticles) * 5) {
        error = "its weather does not fit this game";
        return false;
    }
    return true;
}

bool GameProgram::watchReplay(replay::Replay record, std::string& error) {
    if (!canWatch(record, config_, error))
        return false;
    keepReplay();
    playback_.emplace(std::move(record));
    watchSpeed_ = 1;
    if (started_)
        startReplayBattle();
    return true;
}

void GameProgram::startReplayBattle() {
    const replay::Header& header = playback_->replay().header;
    const replay::Summary& summary = playback_->replay().summary;
    playback_->rewind();
    // The title's panels belong to the title: a replay started in place of it (or from the
    // Replays screen) shows the battle alone, and watching never runs the title's own frame part
    // that would hide them.
    replayScreen_.extras.visible = false;
    replayScreen_.close();
    if (playback_->replay().network()) {
        startNetReplayBattle();
        return;
    }
    watchError_.clear();
    watchBudget_ = 0.0f;
    clearBattle();
    menus_.title.visible = false;
    menus_.skirmish.visible = false;
    menus_.pause.visible = false;
    frontEnd_.creditsShown = false;
    frontEnd_.team = summary.side == 0 ? kTeamAllied : kTeamAxis;
    frontEnd_.difficulty = summary.difficulty;
    frontEnd_.weatherEnabled = summary.weather;
    classChoice_.selectedClass = header.selectedClass;
    classChoice_.classKeyLatch = header.classKeyLatch;
    for (std::size_t i = 0; i < weather_.particles.size(); ++i) {
        const float* v = header.weather.data() + 5 * i;
        weather_.particles[i] = {v[0], v[1], v[2], v[3], v[4]};
    }

    // As the battle started when it was recorded: from the same generator state, the same
    // battlefield load and the same start.
    random_.restore(header.generator);
    battle_.loadText(header.battlefield, assets_);
    battle_.terrain.updateMaxX();
    battle_.terrain.updateMinY();
    placeAtBattleStart(camera_, battle_.terrain, config_.width, config_.height);
    input_.leftClicked = 0;
    battle_.start(frontEnd_.team == kTeamAllied ? battle::Side::Allied : battle::Side::Axis,
                  static_cast<battle::Difficulty>(std::clamp(frontEnd_.difficulty, 0, 2)));
    frontEnd_.battleAbandoned = false;
    fadeAlpha_ = 255.0f;
    battleTime_ = 0.0;
    watchGenerator_ = random_.capture();
}

bool GameProgram::advanceReplay(int frames, bool drawLast) {
    bool drawn = false;
    bool going = true;
    for (int i = 0; i < frames; ++i) {
        if (!playback_ || playback_->finished() || !watchError_.empty()) {
            going = false;
            break;
        }
        std::optional<replay::GeneratorState> jump;
        if (playback_->replay().network()) {
            const std::uint32_t number = playback_->frame();
            const net::Step step = net::fromReplay(playback_->nextStep(jump), number);
            if (jump)
                net_->generator = *jump;
            const std::optional<std::uint64_t> digest = advanceSeatStep(*net_, step);
            replay::FrameInput still;
            still.moveX = input_.moveX;
            still.moveY = input_.moveY;
            moveCamera(still);
            moveWeather(still);
            if (drawLast && i == frames - 1) {
                drawFrame();
                drawn = true;
            }
            if (!playback_->frameEnds([&] { return digest.value_or(0); }, watchError_)) {
                going = false;
                break;
            }
            continue;
        }
        const replay::FrameInput& frame = playback_->nextFrame(jump);
        // Whatever drew from rand() outside the battle since the last frame (the music) is undone.
        random_.restore(jump ? *jump : watchGenerator_);
        input_.cursorX = frame.cursorX;
        input_.cursorY = frame.cursorY;
        frontEnd_.battleAbandoned = (frame.flags & replay::kAbandoned) != 0;
        const bool draw = drawLast && i == frames - 1;
        runBattlePart(frame, draw);
        drawn = drawn || draw;
        watchGenerator_ = random_.capture();
        if (!playback_->frameEnds([this] { return battleDigest(); }, watchError_)) {
            going = false;
            break;
        }
    }
    // The screen shows the battle as it stands; drawing it again sweeps nothing new.
    if (drawLast && !drawn)
        drawFrame();
    return going;
}

namespace {

// The watching keys, each acting once per press.
enum WatchKey { kPauseKey, kSpeed1, kSpeed2, kSpeed4, kSpeed8, kBackKey, kAheadKey, kLeaveKey };
constexpr int kWatchKeys[] = {
    platform::vk::Space, '1', '2', '3', '4', platform::vk::Left, platform::vk::Right, platform::vk::Escape};
// Seconds a skip moves, in time units; frames drawn per shown frame at most, so a slow machine at
// 8x still shows a picture now and then.
constexpr double kSkip = 30.0 * 50.0;
constexpr int kMostFramesPerFrame = 64;

}  // namespace

void GameProgram::runWatchFrame() {
    std::array<bool, 8> pressed{};
    for (std::size_t k = 0; k < watchKeysDown_.size(); ++k) {
        const bool down = k == kLeaveKey ? escapeHeld() : platform_.keyboard.isDown(kWatchKeys[k]);
        pressed[k] = down && !watchKeysDown_[k];
        watchKeysDown_[k] = down;
    }
    if (pressed[kLeaveKey]) {
        playback_.reset();
        if (directBattle() || watchOnly_) {
            platform_.window.requestQuit();
        } else {
            startMenuBattle();
            if (watchFromList_)
                openReplayList();
        }
        drawFrame();
        return;
    }
    if (pressed[kPauseKey])
        watchSpeed_ = watchSpeed_ == 0 ? watchResume_ : 0;
    for (int k = kSpeed1; k <= kSpeed8; ++k) {
        if (pressed[k])
            watchSpeed_ = watchResume_ = 1 << (k - kSpeed1);
    }
    if (pressed[kAheadKey])
        skipReplay(playback_->battleTime() + kSkip);
    if (pressed[kBackKey])
        skipReplay(playback_->battleTime() - kSkip);

    // Recorded frames are played at their own pace: as much recorded time as real time passed,
    // times the speed.
    int frames = 0;
    if (watchSpeed_ > 0 && watchError_.empty()) {
        watchBudget_ += timer_.elapsed * static_cast<float>(watchSpeed_);
        for (std::size_t next = playback_->frame();
             next < playback_->length() && frames < kMostFramesPerFrame &&
             playback_->elapsedAt(next) <= watchBudget_;
             ++next, ++frames)
            watchBudget_ -= playback_->elapsedAt(next);
        if (frames == kMostFramesPerFrame)
            watchBudget_ = 0.0f;
    }
    advanceReplay(frames, true);
    drawReplayBar();
}

void GameProgram::skipReplay(double target) {
    if (target < playback_->battleTime()) {
        // Back: from the start again, unseen, up to the moment wanted.
        startReplayBattle();
    }
    target = std::max(target, 0.0);
    while (!playback_->finished() && watchError_.empty() && playback_->battleTime() < target)
        advanceReplay(1, false);
    watchBudget_ = 0.0f;
}

void GameProgram::drawReplayBar() {
    platform::DrawDevice* device = graphics_.device();
    if (!device || !playback_)
        return;
    const auto& record = playback_->replay();
    const float w = static_cast<float>(config_.width);
    const float h = static_cast<float>(config_.height);
    const float total = std::max(1.0f, static_cast<float>(record.summary.battleTime));
    const float done = std::clamp(static_cast<float>(playback_->battleTime()) / total, 0.0f, 1.0f);
    const float left = 20.0f, right = w - 20.0f, top = h - 22.0f, bottom = h - 16.0f;
    const auto quad = [device](float x0, float y0, float x1, float y1, std::uint32_t colour) {
        const platform::Vertex v[4] = {
            platform::screenVertex(x0, y0, colour), platform::screenVertex(x1, y0, colour),
            platform::screenVertex(x1, y1, colour), platform::screenVertex(x0, y1, colour)};
        device->draw(platform::Primitive::TriangleFan, 2, v);
    };
    device->setTexture(nullptr);
    quad(left, top, right, bottom, 0xA0202020u);
    quad(left, top, left + (right - left) * done, bottom, 0xE0FFD040u);
    const std::string speed = playback_->finished() ? std::string("End of the replay")
                              : watchSpeed_ == 0    ? std::string("Paused")
                                                    : std::to_string(watchSpeed_) + "x";
    const std::string line = "Replay  " + replay::clockText(playback_->battleTime()) + " / " +
                             replay::clockText(record.summary.battleTime) + "   " + speed +
                             "   Space pause  1-4 speed  Left/Right 30 s  Esc leave";
    assets_.smallFont.draw(left, top - 10.0f, 0xFFFFFFFFu, line, false);
    if (!watchError_.empty())
        assets_.smallFont.draw(w / 2, h / 2, 0xFFFF4040u, watchError_, true);
}

void GameProgram::openReplayList() {
    menus_.title.visible = false;
    replayScreen_.open(assets_, replayFolder_, version_);
    // The Escape that left a replay is still down: the list waits for a press of its own.
    listEscapeDown_ = true;
}

void GameProgram::runReplayScreen() {
    // Below the title panel, whenever the title is up and battles are recorded.
    replayScreen_.extras.visible = menus_.title.visible;
    if (replayScreen_.replaysItem)
        replayScreen_.replaysItem->visible = !replayFolder_.empty();
    if (replayScreen_.replaysItem && clickedItem(replayScreen_.extras, input_) == replayScreen_.replaysItem) {
        openReplayList();
        input_.leftClicked = 0;
        playButton();
        return;
    }
    if (!replayScreen_.shown())
        return;
    const bool escape = escapeHeld();
    const bool escapePressed = escape && !listEscapeDown_;
    listEscapeDown_ = escape;
    std::string path;
    const ReplayScreen::Choice choice = replayScreen_.click(clickedItem(replayScreen_.list, input_), path);
    if (choice == ReplayScreen::Choice::Back || escapePressed) {
        replayScreen_.close();
        menus_.title.visible = true;
        input_.leftClicked = 0;
        if (choice == ReplayScreen::Choice::Back)
            playButton();
        return;
    }
    if (choice != ReplayScreen::Choice::Watch)
        return;
    playButton();
    replay::Replay record;
    const replay::ReadResult read = replay::readReplay(path, version_, record);
    std::string error = read.message;
    if (read.status == replay::ReadStatus::Ok && watchReplay(std::move(record), error)) {
        replayScreen_.close();
        watchFromList_ = true;
        input_.leftClicked = 0;
        return;
    }
    replayScreen_.showMessage(error.substr(0, 120));
}

}  // namespace shell
