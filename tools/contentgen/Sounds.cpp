// The 24 sound effects, synthesised.
#include <algorithm>
#include <string>

#include "Audio.h"
#include "Synth.h"

namespace contentgen {

// Writes a 44-byte RIFF/WAVE header followed by the samples as little-endian 16-bit values,
// matching the 16-bit PCM mono format the Synth.h declaration promises.
std::vector<unsigned char> wavFile(const std::vector<float>& samples) {
    std::vector<unsigned char> b;
    // Emits the low byte first, as WAV fields are little-endian; put32 builds on this by writing
    // the low 16 bits and then the high 16 bits.
    auto put16 = [&](unsigned v) {
        b.push_back(static_cast<unsigned char>(v & 255));
        b.push_back(static_cast<unsigned char>((v >> 8) & 255));
    };
    auto put32 = [&](unsigned v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    // Copies exactly four characters, so each tag must be a four-character chunk id; the literal's
    // terminating NUL is not written.
    auto tag = [&](const char* t) {
        for (int k = 0; k < 4; ++k) {
            b.push_back(static_cast<unsigned char>(t[k]));
        }
    };
    // Two bytes per mono 16-bit sample, so a 0.45 s buffer of 19845 samples gives 39690 data
    // bytes.
    const unsigned dataBytes = unsigned(samples.size()) * 2;
    tag("RIFF");
    // The RIFF size counts everything after this field: the 4-byte "WAVE" tag, the 24-byte fmt
    // chunk and the 8-byte data chunk header make up the 36, plus the sample bytes.
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(kRate);
    // Byte rate is the sample rate times the block align, 44100 × 2 = 88200 for one 16-bit
    // channel; the next two fields are the block align of 2 bytes and 16 bits per sample.
    put32(kRate * 2);
    put16(2);
    put16(16);
    tag("data");
    put32(dataBytes);
    for (float s : samples) {
        // Clamping first stops out-of-range samples from wrapping. For example, -1.0 becomes
        // -32767, and the 0xFFFF mask turns that into its two's-complement pattern 0x8001 for
        // put16.
        const int v = int(std::lround(clampf(s, -1.0f, 1.0f) * 32767.0f));
        put16(unsigned(v) & 0xFFFF);
    }
    return b;
}

namespace {

// Zero-filled, with seconds × kRate samples after truncation, e.g. 0.45 s gives 19845.
std::vector<float> buffer(float seconds) {
    return std::vector<float>(std::size_t(seconds * float(kRate)), 0.0f);
}

// Short fade at the end so no effect stops on a click.
void fadeTail(std::vector<float>& s, float seconds = 0.02f) {
    // The default 0.02 s is 882 samples; a buffer shorter than that is faded across its whole
    // length.
    const std::size_t n = std::min(s.size(), std::size_t(seconds * float(kRate)));
    for (std::size_t k = 0; k < n; ++k) {
        // k counts back from the last sample, so the final sample is multiplied by 0 and the gain
        // rises linearly to almost 1 where the fade begins.
        s[s.size() - 1 - k] *= float(k) / float(n);
    }
}

// A muzzle report: a bright crack, a body of filtered noise and a low thump, then the
// echo off the landscape.
struct Gunshot {
    // writeSounds fills these fields positionally with brace initialisers, so reordering them
    // changes every rifle's sound.
    float length, crackHz, bodyHz, bodyDecay, thumpHz, thumpLevel, echoDelay, echoLevel, tailDecay;
};

// Every layer reads the same noise sample n, and the filters keep their state from sample to
// sample, so each is tuned once before the loop.
std::vector<float> gunshot(const Gunshot& g, std::uint64_t seed) {
    std::vector<float> s = buffer(g.length);
    WhiteNoise noise(seed);
    StateVariable crack, body;
    crack.set(g.crackHz, 0.9f);
    body.set(g.bodyHz, 0.7f);
    OnePoleLow tail;
    tail.setCutoff(900.0f);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) / kRate;
        const float n = noise();
        // The crack rises in 0.5 ms and decays with a 12 ms time constant, so it lasts only a few
        // hundredths of a second whatever the length.
        const float c = crack.bandpass(n) * envelope(t, 0.0005f, 0.012f) * 1.6f;
        const float bd = body.lowpass(n) * envelope(t, 0.001f, g.bodyDecay);
        // The phase is thumpHz × t × (1 − 0.8t), so the instantaneous frequency is thumpHz × (1 −
        // 1.6t). For example, 120 Hz falls to about 62 Hz by 0.3 s, and by then the 60 ms envelope
        // has almost silenced it.
        const float th =
            std::sin(kTau * g.thumpHz * t * (1.0f - t * 0.8f)) * envelope(t, 0.002f, 0.06f) * g.thumpLevel;
        const float rumble = tail(n) * envelope(t, 0.03f, g.tailDecay) * 0.35f;
        s[i] = c + bd + th + rumble;
    }
    // Echo delay in samples, e.g. the assault rifle's 0.11 s gives 4851.
    const std::size_t d = std::size_t(g.echoDelay * kRate);
    // Walking backwards means s[i - d] has not been touched yet when it is read. This adds one dry
    // echo instead of a chain of repeats, and samples before d get no echo.
    for (std::size_t i = s.size(); i-- > d;) {
        s[i] += s[i - d] * g.echoLevel;
    }
    // Normalising after the echo puts the summed peak at 0.95 whatever the layer levels are, and
    // the fade then shapes the tail at its final level.
    normalise(s, 0.95f);
    fadeTail(s);
    return s;
}

// Two separate generators are used: noise drives the filters, and rng, seeded from seed + 9,
// places the debris clicks.
std::vector<float> explosion(float length, float lowHz, float crackLevel, float debris, std::uint64_t seed) {
    std::vector<float> s = buffer(length);
    WhiteNoise noise(seed);
    StateVariable low, mid;
    OnePoleLow smooth;
    smooth.setCutoff(2500.0f);
    Rng rng(seed + 9);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) / kRate;
        const float n = noise();
        // The filter is retuned every sample but keeps its state, so the cutoff glides from 3 ×
        // lowHz at t = 0 down toward lowHz, e.g. from 270 Hz to 90 Hz for the shell impact.
        low.set(lowHz * (1.0f + 2.0f * std::exp(-t * 6.0f)), 0.8f);
        // The blast band sweeps from 1100 Hz at the start down toward 200 Hz.
        mid.set(900.0f * std::exp(-t * 3.0f) + 200.0f, 0.8f);
        // The boom's decay scales with the requested length, so longer explosions also ring for
        // longer.
        const float boom = low.lowpass(n) * envelope(t, 0.004f, length * 0.3f) * 2.2f;
        const float blast = mid.bandpass(n) * envelope(t, 0.001f, 0.08f) * crackLevel;
        // A sub-bass thud whose phase term (55 − 20t) × t drifts its pitch downward while the 0.18
        // s envelope fades it out.
        const float thump = std::sin(kTau * (55.0f - 20.0f * t) * t) * envelope(t, 0.003f, 0.18f) * 0.9f;
        // Falling debris: sparse clicks after the blast.
        float bits = 0;
        // This is a per-sample click chance: with debris 1.0 at t = 0.15 it is about 0.0015,
        // roughly 65 clicks a second, and it thins out as exp(−2t) falls.
        if (t > 0.15f && rng.uniform() < debris * std::exp(-t * 2.0f) * 0.002f) {
            bits = rng.range(-0.4f, 0.4f);
        }
        // The 2500 Hz one-pole lowpass runs on every sample, including the zeros between clicks,
        // and rounds each one-sample click into a short tick.
        s[i] = boom + blast + thump + smooth(bits * 3.0f);
    }
    normalise(s, 0.97f);
    fadeTail(s, 0.1f);
    return s;
}

// pan is a fraction of the length, not a stereo position; it sets the point where the loudness
// peaks.
std::vector<float> whiz(float length, float fromHz, float toHz, float pan, std::uint64_t seed) {
    std::vector<float> s = buffer(length);
    WhiteNoise noise(seed);
    StateVariable band;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) / kRate, f = t / length;
        // A narrow band (resonance 9, so q ≈ 0.11) is swept linearly from fromHz to toHz over the
        // length of the sound.
        band.set(fromHz + (toHz - fromHz) * f, 9.0f);
        // Swell to the closest point, then the Doppler drop.
        const float a = std::exp(-std::pow((f - pan) * 5.0f, 2.0f));
        // A quiet sine is added under the same swell; its phase is built from half the sweeping
        // frequency.
        s[i] = band.bandpass(noise()) * a +
               0.25f * std::sin(kTau * (fromHz + (toHz - fromHz) * f) * 0.5f * t) * a;
    }
    normalise(s, 0.6f);
    fadeTail(s);
    return s;
}

std::vector<float> mortarLaunch() {
    std::vector<float> s = buffer(0.9f);
    // The seed is fixed, so the launch sounds the same on every run; the other single effects
    // likewise use their own fixed seeds.
    WhiteNoise noise(71);
    OnePoleLow lp;
    lp.setCutoff(600.0f);
    float phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) / kRate;
        // Accumulating the phase per sample lets the pitch glide smoothly from 185 Hz down to 45
        // Hz, without the jumps that recomputing f × t would give.
        phase += kTau * (140.0f * std::exp(-t * 5.0f) + 45.0f) / kRate;
        const float thoomp = std::sin(phase) * envelope(t, 0.004f, 0.16f);
        const float puff = lp(noise()) * envelope(t, 0.002f, 0.09f) * 2.5f;
        // Shifting t by 0.05 makes envelope return 0 until 50 ms in, so the hiss follows the puff;
        // this is a second noise() draw, independent of the puff's.
        const float hiss = noise() * envelope(t - 0.05f, 0.05f, 0.15f) * 0.05f;
        s[i] = thoomp + puff + hiss;
    }
    normalise(s, 0.95f);
    fadeTail(s);
    return s;
}

std::vector<float> bulletHit() {
    std::vector<float> s = buffer(0.22f);
    WhiteNoise noise(81);
    StateVariable band;
    band.set(1800.0f, 1.5f);
    OnePoleLow lp;
    lp.setCutoff(400.0f);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) / kRate;
        const float n = noise();
        // Three layers: an 1800 Hz band-passed tick, a low-passed thud and a 180 Hz tone, each
        // gone within tens of milliseconds.
        s[i] = band.bandpass(n) * envelope(t, 0.0005f, 0.015f) * 1.5f +
               lp(n) * envelope(t, 0.001f, 0.05f) * 2.0f +
               std::sin(kTau * 180.0f * t) * envelope(t, 0.001f, 0.03f) * 0.4f;
    }
    normalise(s, 0.8f);
    fadeTail(s);
    return s;
}

std::vector<float> smokeGrenade() {
    std::vector<float> s = buffer(2.2f);
    WhiteNoise noise(91);
    StateVariable band;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) / kRate;
        const float n = noise();
        // The hiss centre falls by 800 Hz per second, from 3200 Hz to about 1440 Hz at the end of
        // the 2.2 s buffer.
        band.set(3200.0f - 800.0f * t, 1.2f);
        // The pop is a 220 Hz tone plus a few milliseconds of raw noise.
        const float pop =
            std::sin(kTau * 220.0f * t) * envelope(t, 0.001f, 0.03f) * 0.8f + n * envelope(t, 0.0005f, 0.01f);
        // The hiss is delayed 50 ms and swells over 150 ms, so it grows after the pop.
        const float hiss = band.bandpass(n) * envelope(t - 0.05f, 0.15f, 0.9f) * 0.8f;
        s[i] = pop + hiss;
    }
    normalise(s, 0.8f);
    fadeTail(s, 0.2f);
    return s;
}

std::vector<float> button() {
    std::vector<float> s = buffer(0.09f);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) / kRate;
        // The first 30 ms play at 880 Hz and the rest at 1320 Hz, a 3:2 step up; a second harmonic
        // at 0.3 adds brightness.
        const float f = t < 0.03f ? 880.0f : 1320.0f;
        s[i] = (std::sin(kTau * f * t) + 0.3f * std::sin(kTau * f * 2 * t)) * envelope(t, 0.002f, 0.03f);
    }
    normalise(s, 0.6f);
    fadeTail(s, 0.01f);
    return s;
}

std::vector<float> parachute() {
    // The canopy cracking open, then the flutter of cloth in the wind.
    std::vector<float> s = buffer(1.2f);
    WhiteNoise noise(101);
    StateVariable band;
    OnePoleLow lp;
    lp.setCutoff(300.0f);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) / kRate;
        const float n = noise();
        // The band centre wobbles between 300 and 1100 Hz; the 9 is in radians per second, about
        // 1.4 cycles a second.
        band.set(700.0f + 400.0f * std::sin(t * 9.0f), 1.0f);
        const float snap = lp(n) * envelope(t, 0.01f, 0.12f) * 4.0f;
        // Amplitude flapping at 14 Hz, with the gain between 0.2 and 1.0, gives the flutter.
        const float flutter =
            band.bandpass(n) * (0.6f + 0.4f * std::sin(kTau * 14.0f * t)) * envelope(t, 0.1f, 0.5f);
        s[i] = snap + flutter;
    }
    normalise(s, 0.75f);
    fadeTail(s, 0.15f);
    return s;
}

// A bugle call: brass-like tones built from harmonics with a breathy onset.
std::vector<float> flagCapture() {
    // Start time and held length are in seconds, and hz is the fundamental.
    struct Note {
        float start, length, hz;
    };
    const Note notes[] = {{0.0f, 0.16f, 392.0f},   {0.18f, 0.16f, 523.25f}, {0.36f, 0.16f, 659.25f},
                          {0.54f, 0.34f, 783.99f}, {0.92f, 0.16f, 659.25f}, {1.1f, 0.6f, 783.99f}};
    std::vector<float> s = buffer(2.0f);
    WhiteNoise noise(111);
    for (const Note& n : notes) {
        // Each note is rendered 0.25 s past its held length for the release. The last note starts
        // at 1.1 s and runs to 2.05 s, so the bound below cuts it at the end of the 2.0 s buffer.
        const std::size_t a = std::size_t(n.start * kRate), len = std::size_t((n.length + 0.25f) * kRate);
        for (std::size_t k = 0; k < len && a + k < s.size(); ++k) {
            const float t = float(k) / kRate;
            // After the held length the level decays with a 60 ms time constant, and overlapping
            // releases add together in the buffer.
            const float held = t < n.length ? 1.0f : std::exp(-(t - n.length) / 0.06f);
            // A 25 ms linear attack.
            const float env = std::min(1.0f, t / 0.025f) * held;
            // Vibrato of ±0.4% at 5.5 Hz, faded in over the first 0.25 s.
            const float vib = 1.0f + 0.004f * std::sin(kTau * 5.5f * t) * std::min(1.0f, t * 4);
            float v = 0;
            // Brighter while loud, like a real horn.
            for (int h = 1; h <= 8; ++h) {
                // Harmonic h has amplitude 0.62^(h−1). Harmonics above the third are scaled by env
                // a second time, so they fall away faster in the release and the tone dulls.
                v += std::sin(kTau * n.hz * float(h) * vib * t) * std::pow(0.62f, float(h - 1)) *
                     (h > 3 ? env : 1.0f);
            }
            // The breath noise decays as exp(−30t), so it is gone after about a tenth of a second.
            s[a + k] += (v * 0.3f + noise() * 0.02f * std::exp(-t * 30.0f)) * env;
        }
    }
    normalise(s, 0.8f);
    fadeTail(s, 0.2f);
    return s;
}

}  // namespace

void writeSounds(Output& out) {
    // Every effect is written under the "sfx/" prefix as a WAV built by wavFile.
    auto put = [&](const std::string& name, const std::vector<float>& s) {
        out.file("sfx/" + name, wavFile(s));
    };
    // Assault: short, bright, snappy. Recon: hard crack with a long rolling echo. Support:
    // heavier, lower and longer.
    const Gunshot assault{0.45f, 3200.0f, 1400.0f, 0.04f, 120.0f, 0.5f, 0.11f, 0.25f, 0.12f};
    // Gunshot fields in order: length, crackHz, bodyHz, bodyDecay, thumpHz, thumpLevel, echoDelay,
    // echoLevel, tailDecay.
    const Gunshot recon{1.1f, 4200.0f, 1000.0f, 0.06f, 95.0f, 0.7f, 0.23f, 0.35f, 0.35f};
    const Gunshot support{0.75f, 2200.0f, 700.0f, 0.08f, 70.0f, 0.9f, 0.16f, 0.3f, 0.22f};
    const struct {
        const char* name;
        Gunshot g;
    } rifles[] = {{"assaultrifle", assault}, {"reconrifle", recon}, {"supportrifle", support}};
    // One counter is shared by all nine gunshots, so the seeds run from 1 to 9 and each variant's
    // noise differs.
    std::uint64_t seed = 1;
    for (const auto& r : rifles) {
        for (int v = 0; v < 3; ++v) {
            Gunshot g = r.g;
            // v = 0, 1, 2 scales the crack by 0.93, 1 and 1.07 and the body by 1.05, 1 and 0.95,
            // so the middle variant keeps the base settings.
            g.crackHz *= 1.0f + 0.07f * float(v - 1);
            g.bodyHz *= 1.0f - 0.05f * float(v - 1);
            // The echo delay only grows, by factors of 1, 1.12 and 1.24; recon's 0.23 s becomes
            // about 0.285 s in variant 2.
            g.echoDelay *= 1.0f + 0.12f * float(v);
            // The file name is the rifle name plus the variant digit, e.g. "reconrifle2.wav".
            put(std::string(r.name) + std::to_string(v) + ".wav", gunshot(g, seed++));
        }
    }
    // whiz arguments: length, start and end frequency, position of the peak as a fraction of the
    // length, and seed.
    put("bulletwhiz0.wav", whiz(0.35f, 3600.0f, 1800.0f, 0.45f, 21));
    put("bulletwhiz1.wav", whiz(0.45f, 3000.0f, 1300.0f, 0.4f, 22));
    put("bulletwhiz2.wav", whiz(0.3f, 4200.0f, 2400.0f, 0.5f, 23));
    put("bulletwhiz3.wav", whiz(0.5f, 2600.0f, 1100.0f, 0.35f, 24));
    put("mortarlaunch.wav", mortarLaunch());
    // explosion arguments: length, base low cutoff, blast level, debris amount and seed.
    put("shellimpact.wav", explosion(2.6f, 90.0f, 1.2f, 1.0f, 31));
    put("bullethit.wav", bulletHit());
    put("grenade0.wav", explosion(1.6f, 140.0f, 1.6f, 0.6f, 41));
    put("grenade1.wav", explosion(1.8f, 120.0f, 1.4f, 0.8f, 42));
    put("grenade2.wav", explosion(1.5f, 160.0f, 1.8f, 0.5f, 43));
    put("smokegrenade.wav", smokeGrenade());
    put("button.wav", button());
    put("parachute.wav", parachute());
    put("flagcapture.wav", flagCapture());
}

}  // namespace contentgen
