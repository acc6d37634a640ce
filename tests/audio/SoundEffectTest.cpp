/*
 * Tests audio::SoundSystem, audio::SoundEffect and audio::SoundEffects against RecordingAudio, a
 * fake backend that logs the voices it creates, the files it loads and each play. init builds a
 * pool of voices and sets the distance factor and minimum distance. Effects then take voices in
 * strict rotation and place them before playing. The tests pin the pool size when voices run
 * short, the rotation, the positions given to placed and unplaced effects, and the status codes
 * for missing files, missing voices and failed placement.
 */
#include <gtest/gtest.h>

#include "audio/SoundEffect.h"
#include "audio/SoundEffects.h"
#include "audio/SoundSystem.h"
#include "platform/testing/RecordingAudio.h"

namespace {

using platform::testing::RecordingAudio;

TEST(SoundSystem, BuildsThePoolAndSetsListenerAndMinimumDistance) {
    RecordingAudio out;
    audio::SoundSystem sys;
    // The arguments are the wanted voice count, the distance factor and the minimum distance, as
    // the checks below read them back.
    sys.init(out, 20, 0.1f, 300.0f);
    ASSERT_EQ(sys.poolSize(), 20u);
    EXPECT_FLOAT_EQ(out.distanceFactor, 0.1f);
    for (const auto& v : out.log->voices)
        EXPECT_FLOAT_EQ(v->minDistance, 300.0f);

    sys.setListener(5.0f, -250.0f, -40.0f);
    EXPECT_FLOAT_EQ(out.listener.x, 5.0f);
    EXPECT_FLOAT_EQ(out.listener.y, -250.0f);
    EXPECT_FLOAT_EQ(out.listener.z, -40.0f);

    sys.release();
    EXPECT_EQ(sys.poolSize(), 0u);
    for (const auto& v : out.log->voices)
        EXPECT_FALSE(v->alive);
}

TEST(SoundSystem, PathCountBelowOneStillBuildsOneVoice) {
    RecordingAudio out;
    audio::SoundSystem sys;
    // A requested count of 0 is raised to 1.
    sys.init(out, 0, 0.1f, 300.0f);
    EXPECT_EQ(sys.poolSize(), 1u);
}

TEST(SoundSystem, ShortPoolRotatesOverTheVoicesThatExist) {
    RecordingAudio out;
    // voicesLeft caps how many voices the fake can create, so asking for 20 yields a pool of 3.
    out.voicesLeft = 3;
    audio::SoundSystem sys;
    sys.init(out, 20, 0.1f, 300.0f);
    ASSERT_EQ(sys.poolSize(), 3u);
    // The voices that exist still get the minimum distance, or they would be nearly silent.
    for (const auto& v : out.log->voices)
        EXPECT_FLOAT_EQ(v->minDistance, 300.0f);

    audio::SoundEffect shot;
    ASSERT_EQ(shot.load("sfx/a.wav", sys), audio::kSoundOk);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(shot.play(static_cast<float>(i), 0.0f, true), audio::kSoundOk);
    std::vector<int> used;
    for (const auto& p : out.log->plays)
        used.push_back(p.voice);
    EXPECT_EQ(used, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
}

TEST(SoundSystem, NoVoiceAtAllLeavesEffectsSilentWithoutHarm) {
    RecordingAudio out;
    out.voicesLeft = 0;
    audio::SoundSystem sys;
    sys.init(out, 20, 0.1f, 300.0f);
    EXPECT_EQ(sys.poolSize(), 0u);
    sys.setListener(1.0f, 2.0f, 3.0f);
    EXPECT_FLOAT_EQ(out.listener.x, 0.0f);  // no pool, no listener move
    audio::SoundEffect e;
    e.load("sfx/button.wav", sys);
    // Loading still succeeds, but play finds no voice, reports kSoundNoVoice and logs no play.
    EXPECT_EQ(e.play(0.0f, 0.0f, false), audio::kSoundNoVoice);
    EXPECT_TRUE(out.log->plays.empty());
}

TEST(SoundEffect, TwentyFirstEffectReusesTheFirstVoiceAndMovesIt) {
    RecordingAudio out;
    audio::SoundSystem sys;
    sys.init(out, 20, 0.1f, 300.0f);
    audio::SoundEffect shot;
    ASSERT_EQ(shot.load("sfx/assaultrifle0.wav", sys), audio::kSoundOk);

    for (int i = 0; i < 25; ++i)
        ASSERT_EQ(shot.play(100.0f * i, -10.0f * i, true), audio::kSoundOk);
    ASSERT_EQ(out.log->plays.size(), 25u);
    for (int i = 0; i < 25; ++i) {
        const auto& p = out.log->plays[i];
        EXPECT_EQ(p.voice, i % 20) << "play " << i;
        EXPECT_FLOAT_EQ(p.position.x, 100.0f * i);
        EXPECT_FLOAT_EQ(p.position.y, 50.0f);
        EXPECT_FLOAT_EQ(p.position.z, -10.0f * i);
    }
    // The first five voices now stand where the 21st to 25th shots were fired.
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(out.log->voices[i]->position.x, 100.0f * (20 + i));
    // Voice 5 was last used by shot 5, so it keeps x 500.
    EXPECT_FLOAT_EQ(out.log->voices[5]->position.x, 500.0f);
}

TEST(SoundEffect, UnplacedEffectStandsLevelWithTheListener) {
    RecordingAudio out;
    audio::SoundSystem sys;
    sys.init(out, 20, 0.1f, 300.0f);
    audio::SoundEffect button;
    ASSERT_EQ(button.load("sfx/button.wav", sys), audio::kSoundOk);

    // Before any battle the listener is at the origin.
    EXPECT_EQ(button.play(999.0f, 999.0f, false), audio::kSoundOk);
    sys.setListener(1234.0f, -250.0f, -321.0f);
    EXPECT_EQ(button.play(-5.0f, 7.0f, false), audio::kSoundOk);
    ASSERT_EQ(out.log->plays.size(), 2u);
    const auto& a = out.log->plays[0].position;
    EXPECT_FLOAT_EQ(a.x, 0.0f);
    EXPECT_FLOAT_EQ(a.y, 50.0f);
    EXPECT_FLOAT_EQ(a.z, 0.0f);
    const auto& b = out.log->plays[1].position;
    // The listener's y of -250 is not copied; only x and z follow the listener.
    EXPECT_FLOAT_EQ(b.x, 1234.0f);
    EXPECT_FLOAT_EQ(b.y, 50.0f);
    EXPECT_FLOAT_EQ(b.z, -321.0f);
    EXPECT_EQ(out.log->plays[1].sound, "sfx/button.wav");
}

TEST(SoundEffect, MissingFileTakesItsVoiceButPlaysNothing) {
    RecordingAudio out;
    out.missingSounds = {"sfx/gone.wav"};
    audio::SoundSystem sys;
    sys.init(out, 3, 0.1f, 300.0f);
    audio::SoundEffect gone, ok;
    EXPECT_EQ(gone.load("sfx/gone.wav", sys), audio::kSoundNotLoaded);
    EXPECT_FALSE(gone.loaded());
    ASSERT_EQ(ok.load("sfx/ok.wav", sys), audio::kSoundOk);

    // The missing effect still claims voice 0 and moves it to x 10, but no play is logged.
    EXPECT_EQ(gone.play(10.0f, 20.0f, true), audio::kSoundNotLoaded);
    EXPECT_EQ(ok.play(30.0f, 40.0f, true), audio::kSoundOk);
    ASSERT_EQ(out.log->plays.size(), 1u);
    EXPECT_EQ(out.log->plays[0].voice, 1);  // the rotation moved on past the silent effect
    EXPECT_FLOAT_EQ(out.log->voices[0]->position.x, 10.0f);

    ok.release();
    EXPECT_FALSE(ok.loaded());
    EXPECT_EQ(ok.play(0.0f, 0.0f, true), audio::kSoundNotLoaded);

    audio::SoundEffect never;  // never loaded: nothing to play on
    EXPECT_EQ(never.play(0.0f, 0.0f, true), audio::kSoundNotLoaded);
}

TEST(SoundEffect, FailedPlacementIsReturned) {
    RecordingAudio out;
    audio::SoundSystem sys;
    sys.init(out, 1, 0.1f, 300.0f);
    audio::SoundEffect e;
    ASSERT_EQ(e.load("sfx/x.wav", sys), audio::kSoundOk);
    // Reach the one voice through the system to make its placement fail.
    auto* voice = static_cast<platform::testing::RecordingVoice*>(sys.nextPath());
    voice->failSetPosition = true;
    EXPECT_EQ(e.play(1.0f, 2.0f, true), audio::kSoundPlaceFailed);
    EXPECT_TRUE(out.log->plays.empty());
}

TEST(SoundEffects, LoadsEveryFileInOrderAndToleratesMissingOnes) {
    RecordingAudio out;
    out.missingSounds = {"sfx/reconrifle1.wav", "sfx/flagcapture.wav"};
    audio::SoundSystem sys;
    sys.init(out, 20, 0.1f, 300.0f);
    audio::SoundEffects fx;
    // 23 files are requested and two are missing, so 21 load.
    EXPECT_EQ(fx.loadAll(sys), 21);
    const std::vector<std::string> expected = {
        "sfx/assaultrifle0.wav", "sfx/assaultrifle1.wav", "sfx/assaultrifle2.wav", "sfx/reconrifle0.wav",
        "sfx/reconrifle1.wav",   "sfx/reconrifle2.wav",   "sfx/supportrifle0.wav", "sfx/supportrifle1.wav",
        "sfx/supportrifle2.wav", "sfx/bulletwhiz0.wav",   "sfx/bulletwhiz1.wav",   "sfx/bulletwhiz2.wav",
        "sfx/bulletwhiz3.wav",   "sfx/mortarlaunch.wav",  "sfx/shellimpact.wav",   "sfx/bullethit.wav",
        "sfx/grenade0.wav",      "sfx/grenade1.wav",      "sfx/grenade2.wav",      "sfx/smokegrenade.wav",
        "sfx/button.wav",        "sfx/parachute.wav",     "sfx/flagcapture.wav"};
    EXPECT_EQ(out.log->loads, expected);
    // The rifle array holds assault, recon and support shots, three each, so index 4 is
    // reconrifle1. grenades[3] is the smoke grenade.
    EXPECT_FALSE(fx.rifleShots[4].loaded());
    EXPECT_FALSE(fx.flagCapture.loaded());
    EXPECT_TRUE(fx.grenades[3].loaded());

    fx.grenades[3].play(1.0f, 2.0f, true);
    ASSERT_EQ(out.log->plays.size(), 1u);
    EXPECT_EQ(out.log->plays[0].sound, "sfx/smokegrenade.wav");

    fx.releaseAll();
    EXPECT_FALSE(fx.button.loaded());
    EXPECT_FALSE(fx.rifleShots[0].loaded());
}

}  // namespace
