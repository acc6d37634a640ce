/*
 * Drives the audio output layer through three back ends. An OpenAL Soft loopback device is
 * rendered by hand so that levels can be measured. A silent output has a stream cursor that
 * follows a settable clock. The default device is also exercised. Test tones are written as WAV
 * files in the test temporary folder. Levels are RMS over short windows, each taken after skipping
 * 2205 frames (50 ms at 44100 Hz).
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "audio/SoundEffect.h"
#include "audio/SoundSystem.h"
#include "platform/audio/AudioDevices.h"
#include "platform/testing/ScriptedInput.h"

namespace {

// Writes a 16-bit mono WAV of a 440 Hz tone at half scale.
std::string writeTone(const std::string& name, int rate, int frames) {
    const std::string path = ::testing::TempDir() + name;
    std::vector<std::int16_t> s(frames);
    for (int i = 0; i < frames; ++i)
        s[i] = static_cast<std::int16_t>(16384 * std::sin(2 * 3.14159265 * 440 * i / rate));
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    // The RIFF size counts everything after this field: 4 bytes of WAVE, a 24-byte fmt chunk and
    // an 8-byte data header make 36, plus the samples, so 44100 frames give 88236.
    u32(36 + frames * 2);
    f.write("WAVEfmt ", 8);
    u32(16);
    // The fmt fields are PCM (1), one channel, the rate, bytes per second (rate × 2), block align
    // 2 and 16 bits per sample.
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(frames * 2);
    f.write(reinterpret_cast<const char*>(s.data()), frames * 2);
    return path;
}

// RMS over both channels of `frames` rendered stereo frames.
double renderRms(platform::LoopbackAudio& out, int frames) {
    // Stereo frames are interleaved, two floats each, so the RMS below mixes both channels.
    std::vector<float> buf(static_cast<std::size_t>(frames) * 2);
    out.render(buf.data(), frames);
    double sum = 0.0;
    for (float v : buf)
        sum += static_cast<double>(v) * v;
    return std::sqrt(sum / buf.size());
}

TEST(LoopbackAudio, EffectAtTheListenerIsFullLevelAndFarAwayClearlyQuieter) {
    auto out = platform::openLoopbackAudio(44100);
    ASSERT_NE(out, nullptr) << "OpenAL Soft without the loopback extension";
    const std::string tone = writeTone("velmora_tone.wav", 44100, 44100);
    audio::SoundSystem sys;
    sys.init(*out, 20, 0.1f, 300.0f);
    ASSERT_EQ(sys.poolSize(), 20u);
    audio::SoundEffect grenade;
    ASSERT_EQ(grenade.load(tone, sys), audio::kSoundOk);
    sys.setListener(2000.0f, -250.0f, -100.0f);  // the battle frame's listener for world (2000, -100)

    const int window = 4410;  // 0.1 s inside the one-second tone
    ASSERT_EQ(grenade.play(2000.0f, -100.0f, true), audio::kSoundOk);
    // The first 50 ms are skipped and the window is measured inside the tone; the last render
    // plays out the one-second tone so the next play starts alone.
    renderRms(*out, 2205);
    const double near = renderRms(*out, window);
    renderRms(*out, 44100);  // let it end

    ASSERT_EQ(grenade.play(3000.0f, -100.0f, true), audio::kSoundOk);
    renderRms(*out, 2205);
    const double far = renderRms(*out, window);
    renderRms(*out, 44100);

    // The same tone from the same two places on a voice that cannot attenuate within that range:
    // the full level in each direction, whatever the stereo panning does.
    auto reference = out->createVoice();
    // With the minimum distance at a million units, attenuation never begins within the 1000 units
    // tested, so only panning differs from the effect's own voice.
    reference->setMinDistance(1.0e6f);
    auto sound = out->loadSound(tone);
    auto fullAt = [&](float x) {
        reference->setPosition({x, 50.0f, -100.0f});
        EXPECT_TRUE(reference->play(*sound));
        renderRms(*out, 2205);
        const double rms = renderRms(*out, window);
        renderRms(*out, 44100);
        return rms;
    };
    const double fullNear = fullAt(2000.0f);
    const double fullFar = fullAt(3000.0f);

    std::printf("RMS at the listener %.4f (unattenuated %.4f), 1000 units away %.4f (unattenuated %.4f)\n",
                near, fullNear, far, fullFar);
    EXPECT_GT(fullNear, 0.05);
    EXPECT_NEAR(near / fullNear, 1.0, 0.02);
    EXPECT_LT(far, near * 0.5);
    // Inverse distance clamped at 300: 300 / |(1000, 300)| = 0.287.
    EXPECT_NEAR(far / fullFar, 300.0 / std::hypot(1000.0, 300.0), 0.02);
}

TEST(LoopbackAudio, BusyVoiceKeepsPlayingWhenReused) {
    auto out = platform::openLoopbackAudio(44100);
    ASSERT_NE(out, nullptr);
    const std::string tone = writeTone("velmora_tone2.wav", 44100, 44100);
    audio::SoundSystem sys;
    // A pool of one voice forces the second play onto the voice that is still sounding.
    sys.init(*out, 1, 0.1f, 300.0f);
    audio::SoundEffect shot;
    ASSERT_EQ(shot.load(tone, sys), audio::kSoundOk);
    ASSERT_EQ(shot.play(0.0f, 0.0f, false), audio::kSoundOk);
    renderRms(*out, 2205);
    const double one = renderRms(*out, 4410);
    ASSERT_EQ(shot.play(0.0f, 0.0f, false), audio::kSoundOk);  // same voice, both sound
    const double two = renderRms(*out, 4410);
    std::printf("one effect %.4f, two on one voice %.4f\n", one, two);
    // Two overlapping copies must be at least 5% louder than one, so the first was not cut off.
    EXPECT_GT(two, one * 1.05);
    // Releasing the sound while it plays must not leave the voice pointing at a freed buffer.
    shot.release();
    EXPECT_LT(renderRms(*out, 4410), 1e-4);
}

TEST(LoopbackAudio, StreamPlaysInACircleFromItsCursorAtItsVolume) {
    auto out = platform::openLoopbackAudio(44100);
    ASSERT_NE(out, nullptr);
    // 44100 frames × 2 channels × 2 bytes = 176400 bytes.
    const std::uint32_t bytes = 44100 * 4;  // one second of stereo
    auto stream = out->createStream(2, 44100, bytes);
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(stream->size(), bytes);
    std::uint8_t* p = stream->lock(0, bytes);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(stream->lock(0, 4), nullptr) << "one lock at a time";
    // Samples are written little-endian as low byte then high byte, bytes/2 of them, alternating
    // left and right.
    for (std::uint32_t i = 0; i < bytes / 2; ++i) {
        const auto v = static_cast<std::int16_t>(8000 * std::sin(i * 0.05));
        p[2 * i] = v & 0xFF;
        p[2 * i + 1] = (v >> 8) & 0xFF;
    }
    stream->unlock();
    // 176396 + 8 runs four bytes past the 176400-byte buffer.
    EXPECT_EQ(stream->lock(bytes - 4, 8), nullptr) << "range past the end";

    EXPECT_LT(renderRms(*out, 4410), 1e-6) << "silent until played";
    stream->play();
    const double loud = renderRms(*out, 33075);  // 0.75 s
    const std::uint32_t c1 = stream->playCursor();
    // The cursor counts bytes: 33075 frames × 4 = 132300, within 5% of the buffer (8820 bytes).
    EXPECT_NEAR(static_cast<double>(c1), 33075.0 * 4, 44100 * 4 * 0.05);
    renderRms(*out, 22050);  // past the end of the buffer: it wraps round
    const std::uint32_t c2 = stream->playCursor();
    // 33075 + 22050 = 55125 frames wraps past 44100 to 11025 frames, which is 44100 bytes.
    EXPECT_NEAR(static_cast<double>(c2), (33075.0 + 22050.0 - 44100.0) * 4, 44100 * 4 * 0.05);

    // The volume is in hundredths of a decibel; -20 dB is an amplitude of 0.1, as checked below.
    stream->setVolume(-2000);  // -20 dB
    renderRms(*out, 4410);     // queued chunks change gain at once; skip the ramp
    const double quiet = renderRms(*out, 4410);
    stream->setVolume(platform::kVolumeSilent);
    renderRms(*out, 441);
    const double muted = renderRms(*out, 4410);
    std::printf("stream RMS %.4f, at -20 dB %.4f, silenced %.6f\n", loud, quiet, muted);
    EXPECT_GT(loud, 0.1);
    EXPECT_NEAR(quiet / loud, 0.1, 0.02);
    EXPECT_LT(muted, 1e-4);

    stream->stop();
    const std::uint32_t held = stream->playCursor();
    renderRms(*out, 4410);
    // After stop the cursor holds still while rendering goes on.
    EXPECT_EQ(stream->playCursor(), held);
    EXPECT_FALSE(stream->playing());
}

TEST(SilentAudio, StreamCursorKeepsTimeWithTheClock) {
    platform::testing::SettableClock clock;
    clock.now = 5000;
    auto out = platform::openSilentAudio(clock);
    EXPECT_FALSE(out->audible());
    // A three-channel stream is refused.
    EXPECT_EQ(out->createStream(3, 44100, 1000), nullptr);
    auto stream = out->createStream(2, 44100, 0x140000);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->playCursor(), 0u);
    stream->play();
    clock.now += 1000;  // one second: 44,100 frames of 4 bytes
    // 1000 ms × 44.1 frames per ms × 4 bytes = 176400; the 5000 ms before play did not count.
    EXPECT_EQ(stream->playCursor(), 176400u);
    stream->stop();
    clock.now += 5000;
    EXPECT_EQ(stream->playCursor(), 176400u);
    stream->play();
    clock.now += 7000;  // 7 s more run past the end of the 1,310,720-byte buffer
    // 8 × 176400 = 1411200 bytes, which wraps past 1310720 to 100480.
    EXPECT_EQ(stream->playCursor(), (176400u + 7u * 176400u) % 0x140000u);

    auto voice = out->createVoice();
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(voice->setPosition({1, 2, 3}));
    EXPECT_FLOAT_EQ(voice->position().z, 3.0f);
    EXPECT_EQ(out->loadSound(::testing::TempDir() + "velmora_missing.wav"), nullptr);
    auto s = out->loadSound(writeTone("velmora_silent.wav", 8000, 100));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(voice->play(*s));
}

// The default device: the null device in CI, a real one on a desk.
TEST(DefaultAudio, StreamPlaysOnItsOwnInRealTime) {
    auto out = platform::openAudioOutput();
    ASSERT_NE(out, nullptr);
    // When this variable is set there is no sound device, so the default output must be the silent
    // one.
    if (std::getenv("VELMORA_TEST_NO_SOUND_DEVICE")) {
        EXPECT_FALSE(out->audible());
    }
    auto stream = out->createStream(2, 44100, 0x140000);
    ASSERT_NE(stream, nullptr);
    stream->play();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::uint32_t c = stream->playCursor();
    std::printf("%s output: cursor after 300 ms at byte %u\n", out->audible() ? "device" : "silent", c);
    // The bounds are 17640 bytes (100 ms) and 529200 bytes (3 s), wide enough for a slow machine.
    EXPECT_GT(c, 44100u * 4 / 10);  // at least 100 ms, even on a loaded machine
    EXPECT_LT(c, 44100u * 4 * 3);

    auto voice = out->createVoice();
    ASSERT_NE(voice, nullptr);
    auto s = out->loadSound(writeTone("velmora_default.wav", 22050, 2205));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(voice->play(*s));
}

}  // namespace
