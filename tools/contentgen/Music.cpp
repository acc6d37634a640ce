// Music composed by code: a chord progression per track, a pad, a bass line, a melody built
// from repeated and varied phrases, and percussion. Every track is rendered into a circular
// buffer (notes that ring past the end continue at the start), so it loops without a seam.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include <vorbis/vorbisenc.h>

#include "Audio.h"
#include "Synth.h"

namespace contentgen {

// Encodes a stereo pair into an in-memory Ogg Vorbis stream with VBR at the given quality, and
// returns an empty vector if the encoder rejects the settings. The right channel is read for as
// many samples as the left has, so it must be at least as long. serial becomes the stream's serial
// number.
std::vector<unsigned char> encodeVorbis(const std::vector<float>& left, const std::vector<float>& right,
                                        int rate, float quality, int serial) {
    std::vector<unsigned char> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ARTIST", "Velmora");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_page og;
    ogg_packet op;
    auto emit = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    {
        ogg_packet header, comments, codebooks;
        vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
        ogg_stream_packetin(&os, &header);
        ogg_stream_packetin(&os, &comments);
        ogg_stream_packetin(&os, &codebooks);
        // The three header packets are flushed into pages of their own before any audio page, as
        // the Vorbis stream layout requires.
        while (ogg_stream_flush(&os, &og) != 0) {
            emit(og);
        }
    }
    constexpr std::size_t kBlock = 4096;
    std::size_t pos = 0;
    bool eos = false;
    // Feeds the samples in blocks of up to 4096 frames. When they run out, a write of zero marks
    // the end of input, and the loop keeps draining until the page with the end-of-stream flag has
    // been emitted.
    while (!eos) {
        // pos never passes left.size(), so this subtraction cannot wrap.
        const std::size_t n = std::min(kBlock, left.size() - pos);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, int(n));
            std::memcpy(buf[0], left.data() + pos, n * sizeof(float));
            std::memcpy(buf[1], right.data() + pos, n * sizeof(float));
            vorbis_analysis_wrote(&vd, int(n));
            pos += n;
        }
        // Each ready block is analysed and handed to the bitrate manager, and every packet it
        // releases goes into the stream and out as pages.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op) != 0) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    emit(og);
                    if (ogg_page_eos(&og) != 0) {
                        eos = true;
                    }
                }
            }
        }
    }
    // Frees the libogg and libvorbis state in reverse order of setup.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

namespace {

// One cycle of a band-limited waveform, read with linear interpolation.
class Wavetable {
  public:
    // Sums the harmonics as sines over one cycle, with entry h weighting harmonic h + 1, then
    // scales the table to a peak of 1. The extra final sample repeats the value at the start, so
    // at() can read index i + 1 without wrapping.
    explicit Wavetable(const std::vector<float>& harmonics) : table_(kSize + 1) {
        for (int i = 0; i <= kSize; ++i) {
            float v = 0;
            for (std::size_t h = 0; h < harmonics.size(); ++h) {
                v += harmonics[h] * std::sin(kTau * float(h + 1) * float(i) / kSize);
            }
            table_[std::size_t(i)] = v;
        }
        float m = 0;
        for (float v : table_) {
            m = std::max(m, std::abs(v));
        }
        for (float& v : table_) {
            v /= m;
        }
    }
    // phase must be in [0, 1) or the index leaves the table. Example: phase 0.5 reads index 1024
    // exactly, with f = 0.
    float at(float phase) const {  // phase in cycles, [0, 1)
        const float p = phase * kSize;
        const int i = int(p);
        const float f = p - float(i);
        return table_[std::size_t(i)] + (table_[std::size_t(i + 1)] - table_[std::size_t(i)]) * f;
    }

  private:
    static constexpr int kSize = 2048;
    std::vector<float> table_;
};

// Amplitudes are 1/k raised to tilt: tilt 1 gives a sawtooth, and larger values weaken the upper
// harmonics. Example: tilt 1.2 gives harmonic 2 about 0.435.
std::vector<float> sawHarmonics(int n, float tilt) {
    std::vector<float> h;
    for (int k = 1; k <= n; ++k) {
        h.push_back(std::pow(1.0f / float(k), tilt));
    }
    return h;
}
// Odd harmonics at 1/k, as in a square wave, and even ones kept faint at 0.15/k.
std::vector<float> oddHarmonics(int n) {
    std::vector<float> h;
    for (int k = 1; k <= n; ++k) {
        h.push_back(k % 2 == 1 ? 1.0f / float(k) : 0.15f / float(k));
    }
    return h;
}

// Equal temperament with MIDI note 69 at 440 Hz; each 12 notes double the frequency. Example: note
// 57 gives 220 Hz.
float midiHz(float note) {
    return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f);
}

class Mix {
  public:
    explicit Mix(std::size_t length) : left(length, 0.0f), right(length, 0.0f) {}
    void add(std::size_t at, float v, float pan) {
        const std::size_t i = at % left.size();
        // Constant-power pan: -1 sends everything left, +1 everything right, and 0 gives each side
        // sqrt(0.5), so left² + right² stays 1 at any pan.
        left[i] += v * std::sqrt((1.0f - pan) * 0.5f);
        right[i] += v * std::sqrt((1.0f + pan) * 0.5f);
    }
    std::size_t length() const { return left.size(); }
    std::vector<float> left, right;
};

// attack and release are in seconds, cutoff in Hz for the low-pass, vibrato is the relative depth
// of the pitch wobble, level is a gain, and pan is in -1..1 as Mix::add takes it.
struct Voice {
    const Wavetable* wave;
    float attack, release, cutoff, vibrato, level, pan;
};

// Renders one note from two copies of the wavetable, the second slightly detuned, summed and
// low-passed. The sum runs under a linear attack ramp and, after held samples, an exponential
// release. The tail lasts five release times, by which point the level has fallen to e⁻⁵, under
// 1%.
void playNote(Mix& mix, const Voice& v, std::size_t start, std::size_t held, float note, float velocity) {
    const float hz = midiHz(note);
    const std::size_t total = held + std::size_t(v.release * 5.0f * kRate);
    OnePoleLow lp;
    lp.setCutoff(std::min(v.cutoff, 16000.0f));
    float phase = 0, phase2 = 0.37f;
    for (std::size_t k = 0; k < total; ++k) {
        const float t = float(k) / kRate;
        // The ramp reaches full level after attack seconds; the release below multiplies whatever
        // the ramp has reached.
        float env = std::min(1.0f, t / v.attack);
        if (k >= held) {
            env *= std::exp(-(float(k - held) / kRate) / v.release);
        }
        // 5.2 Hz vibrato, faded in over the first half second.
        const float vib = 1.0f + v.vibrato * std::sin(kTau * 5.2f * t) * std::min(1.0f, t * 2.0f);
        phase += hz * vib / kRate;
        // Keeps both phases in [0, 1), as Wavetable::at needs.
        phase -= std::floor(phase);
        phase2 += hz * 1.003f / kRate;  // slight detune thickens the tone
        phase2 -= std::floor(phase2);
        const float s = lp(v.wave->at(phase) + 0.5f * v.wave->at(phase2));
        mix.add(start + k, s * env * velocity * v.level, v.pan);
    }
}

enum class Drum { Kick, Snare, Timpani, HiHat, Cymbal };

// Synthesises one hit of fixed length per drum kind from a sine, band-passed noise or both, each
// with its own exponential decay. pitch is read only for the timpani. A noise sample is drawn on
// every sample for every kind.
void playDrum(Mix& mix, Drum d, std::size_t start, float velocity, float pitch, WhiteNoise& noise) {
    float length = 0.3f;
    switch (d) {
        case Drum::Kick:
            length = 0.35f;
            break;
        case Drum::Snare:
            length = 0.25f;
            break;
        case Drum::Timpani:
            length = 1.6f;
            break;
        case Drum::HiHat:
            length = 0.08f;
            break;
        case Drum::Cymbal:
            length = 1.8f;
            break;
    }
    StateVariable band;
    // Snare noise is centred at 2500 Hz and every other kind at 8000 Hz; only the snare, hi-hat
    // and cymbal read the filter.
    band.set(d == Drum::Snare ? 2500.0f : 8000.0f, 0.8f);
    float phase = 0;
    const std::size_t n = std::size_t(length * kRate);
    for (std::size_t k = 0; k < n; ++k) {
        const float t = float(k) / kRate;
        const float nz = noise();
        float s = 0;
        switch (d) {
            case Drum::Kick:
                // Kick pitch starts at 135 Hz and slides toward 45 Hz, the slide fading with a
                // time constant of 1/30 s.
                phase += (45.0f + 90.0f * std::exp(-t * 30.0f)) / kRate;
                s = std::sin(kTau * phase) * std::exp(-t * 9.0f);
                break;
            case Drum::Snare:
                phase += 190.0f / kRate;
                s = band.bandpass(nz) * std::exp(-t * 18.0f) * 1.3f +
                    std::sin(kTau * phase) * std::exp(-t * 30.0f) * 0.5f;
                break;
            case Drum::Timpani:
                // Timpani start 5% sharp and settle, with a partial at 1.5 times the frequency and
                // a short burst of noise at the strike.
                phase += pitch * (1.0f + 0.05f * std::exp(-t * 8.0f)) / kRate;
                s = (std::sin(kTau * phase) + 0.35f * std::sin(kTau * phase * 1.5f)) * std::exp(-t * 2.6f) +
                    nz * std::exp(-t * 60.0f) * 0.3f;
                break;
            case Drum::HiHat:
                s = band.bandpass(nz) * std::exp(-t * 60.0f) * 0.5f;
                break;
            case Drum::Cymbal:
                s = band.bandpass(nz) * std::exp(-t * 2.2f) * 0.25f;
                break;
        }
        // Hi-hat sits a little right, cymbal a little left, and the other drums in the centre.
        mix.add(start + k, s * velocity, d == Drum::HiHat ? 0.3f : (d == Drum::Cymbal ? -0.3f : 0.0f));
    }
}

struct Chord {
    int root;  // semitones above the key note
    bool minor;
};

struct TrackPlan {
    std::string file;
    // Tempo in beats per minute; bars are in 4/4 and set the loop length.
    float tempo;
    int bars;
    int key;                         // MIDI note of the tonic in the bass octave
    std::vector<Chord> progression;  // one chord per bar, repeated
    int drumStyle;                   // 0 solemn timpani, 1 march, 2 driving
    float melodyDensity;             // chance of a note on each eighth
    // Octaves above key at which the melody sits.
    int leadOctave;
    // Seeds the melody choices; seed + 1 seeds the drum noise.
    std::uint64_t seed;
    bool bassEighths;
};

// Natural minor scale in semitones above the tonic.
constexpr std::array<int, 7> kMinor = {0, 2, 3, 5, 7, 8, 10};

// Scale pitch of degree index d (may be negative or beyond 7) above the key's tonic.
int degreePitch(int d) {
    // Floor division by 7, so negative degrees fall into lower octaves. Example: d = -1 gives oct
    // -1 and index 6, pitch 10 - 12 = -2; d = 9 gives 3 + 12 = 15.
    const int oct = d >= 0 ? d / 7 : -((-d + 6) / 7);
    return kMinor[std::size_t(d - oct * 7)] + 12 * oct;
}

// Root, third (3 semitones for minor, 4 for major) and fifth, all relative to the key.
std::vector<int> chordTones(const Chord& c) {
    return {c.root, c.root + (c.minor ? 3 : 4), c.root + 7};
}

// A phrase of two bars: onsets in eighths with scale degrees.
struct Phrase {
    std::vector<int> onsets, degrees, lengths;
};

// Builds a line over 16 eighths. The first eighth always gets a note. Any other eighth starts one
// with probability density, raised by 0.3 on each beat. On beats the line snaps to the nearest
// degree within three whose pitch class belongs to the bar's chord. Off beats it steps one or two
// degrees. Degrees stay within 3..15.
Phrase makePhrase(Rng& rng, float density, const std::vector<Chord>& chords, int firstBar) {
    Phrase p;
    int d = 7 + rng.below(5);
    for (int e = 0; e < 16;) {
        const bool strong = e % 4 == 0;
        if (e == 0 || rng.uniform() < (strong ? density + 0.3f : density)) {
            // e / 8 picks the bar within the phrase, so beats in the second bar use the next
            // chord.
            const Chord& c = chords[std::size_t(firstBar + e / 8) % chords.size()];
            if (strong) {
                // Land on the chord tone nearest to where the line is.
                int best = d, bestDist = 99;
                // Only a strictly smaller distance replaces the best candidate, so ties keep the
                // lower degree, and d stays where it is if no candidate fits.
                for (int cand = d - 3; cand <= d + 3; ++cand) {
                    const int pitch = ((degreePitch(cand) % 12) + 12) % 12;
                    for (int tone : chordTones(c)) {
                        if (pitch == ((tone % 12) + 12) % 12 && std::abs(cand - d) < bestDist) {
                            best = cand;
                            bestDist = std::abs(cand - d);
                        }
                    }
                }
                d = best;
            } else {
                d += rng.below(2) == 0 ? (rng.below(3) == 0 ? -2 : -1) : (rng.below(3) == 0 ? 2 : 1);
            }
            d = std::clamp(d, 3, 15);
            // Beat notes sometimes last four eighths; all others last one or two.
            const int len = strong && rng.below(3) == 0 ? 4 : (rng.below(2) == 0 ? 2 : 1);
            p.onsets.push_back(e);
            p.degrees.push_back(d);
            // Notes are cut at the phrase end. Example: a four-eighth note starting on eighth 14
            // is cut to 2.
            p.lengths.push_back(std::min(len, 16 - e));
            e += std::min(len, 16 - e);
        } else {
            ++e;
        }
    }
    return p;
}

std::pair<std::vector<float>, std::vector<float>> renderTrack(const TrackPlan& plan) {
    // A beat is 60 / tempo seconds rounded to samples, an eighth is half a beat and a bar is four
    // beats. Example: at 66 bpm a beat lasts about 0.909 s.
    const std::size_t beat = std::size_t(std::lround(60.0f / plan.tempo * kRate));
    const std::size_t eighth = beat / 2;
    const std::size_t bar = beat * 4;
    // The mix holds exactly bars bars, and every later index wraps into it.
    Mix mix(bar * std::size_t(plan.bars));
    Rng rng(plan.seed);
    WhiteNoise noise(plan.seed + 1);

    // Static, so the tables are built once and shared by every track.
    static const Wavetable strings(sawHarmonics(14, 1.2f));
    static const Wavetable brass(sawHarmonics(10, 0.9f));
    static const Wavetable reed(oddHarmonics(9));
    static const Wavetable bassWave({1.0f, 0.45f, 0.2f, 0.08f});
    const Voice pad{&strings, 0.45f, 0.5f, 1800.0f, 0.002f, 0.05f, -0.35f};
    const Voice low{&bassWave, 0.01f, 0.12f, 900.0f, 0.0f, 0.22f, 0.0f};
    // The driving style gets the reed tone for its lead and the other styles get brass.
    const Voice lead{plan.drumStyle == 2 ? &reed : &brass, 0.04f, 0.15f, 3200.0f, 0.006f, 0.11f, 0.25f};
    const Voice counter{&strings, 0.08f, 0.25f, 2400.0f, 0.004f, 0.05f, 0.45f};

    // Two 8-bar tunes of four 2-bar phrases each, written over the chords they are played on;
    // the track alternates them (A, B, A', B', ...) with small changes on each return.
    std::vector<Phrase> bank;
    for (int k = 0; k < 8; ++k) {
        // Phrase k is written over bars (k % 4) * 2 of the progression, so phrases 0..3 and 4..7
        // each line up with the chords of bars 0..7.
        bank.push_back(makePhrase(rng, plan.melodyDensity, plan.progression, (k % 4) * 2));
    }

    for (int b = 0; b < plan.bars; ++b) {
        const Chord& c = plan.progression[std::size_t(b) % plan.progression.size()];
        const std::size_t at = std::size_t(b) * bar;
        // Pad: the chord held for the bar, in a middle register.
        for (int tone : chordTones(c)) {
            // The pad is held for a bar less a sixteenth, then its release rings on into the next
            // chord.
            playNote(mix, pad, at, bar - beat / 4, float(plan.key + 12 + tone), 1.0f);
        }
        // Bass: root on beats, with fifths and octaves in the busier styles.
        const int steps = plan.bassEighths ? 8 : 2;
        for (int s = 0; s < steps; ++s) {
            // With eighth-note bass: root, with the fifth on steps 2 and 6 and the octave on step
            // 7. Otherwise two half notes, root then fifth.
            const int interval = plan.bassEighths ? (s % 4 == 2 ? 7 : (s == 7 ? 12 : 0)) : (s == 1 ? 7 : 0);
            const std::size_t len = bar / std::size_t(steps);
            // Each bass note is held for three quarters of its step before its release.
            playNote(mix, low, at + std::size_t(s) * len, len * 3 / 4, float(plan.key + c.root + interval),
                     s % 4 == 0 ? 1.0f : 0.75f);
        }
        // Melody: silent in the first section of each 16-bar round, so it breathes.
        const int round = b % 16;
        // Bars 0 and 1 of every 16 carry no melody.
        if (round >= 2) {
            // The tune changes every 8 bars: bars 0-7 use phrases 0..3 and bars 8-15 use phrases
            // 4..7, each phrase spanning two bars.
            const int tune = (b / 8) % 2;
            // Example: bar 13 gives tune 1, phrase 4 + (6 % 4) = 6, second half.
            const Phrase& ph = bank[std::size_t(tune * 4 + (b / 2) % 4)];
            const int half = b % 2;
            for (std::size_t n = 0; n < ph.onsets.size(); ++n) {
                // Each bar plays only the notes in its own half of the two-bar phrase.
                if (ph.onsets[n] / 8 != half) {
                    continue;
                }
                int deg = ph.degrees[n];
                // Each return of a phrase moves a note or two, like a player would.
                if (b >= 16 && n % 3 == std::size_t(b / 16) % 3) {
                    deg += 1;
                }
                int pitch = plan.key + 12 * plan.leadOctave + degreePitch(deg);
                // Raised leading tone over a major chord on the fifth.
                if (!c.minor && c.root == 7 && ((degreePitch(deg) % 12) + 12) % 12 == 10) {
                    pitch += 1;
                }
                const std::size_t on = at + std::size_t(ph.onsets[n] % 8) * eighth;
                // Each note is shortened by a sixth of an eighth so it sounds detached from the
                // next.
                playNote(mix, lead, on, std::size_t(ph.lengths[n]) * eighth - eighth / 6, float(pitch),
                         ph.onsets[n] % 4 == 0 ? 1.0f : 0.8f);
                // From bar 8 of each round, every other melody note is doubled nine semitones
                // lower by the strings.
                if (round >= 8 && n % 2 == 0) {
                    playNote(mix, counter, on, std::size_t(ph.lengths[n]) * eighth, float(pitch - 12 + 3),
                             0.7f);
                }
            }
        }
        // Percussion.
        switch (plan.drumStyle) {
            case 0:
                // Solemn style: a timpani hit on the chord root each bar, a four-stroke swell on
                // beat 4 of every fourth bar, and a cymbal every eighth bar.
                playDrum(mix, Drum::Timpani, at, 0.9f, midiHz(float(plan.key + c.root)), noise);
                if (b % 4 == 3) {
                    for (int r = 0; r < 4; ++r) {
                        playDrum(mix, Drum::Timpani, at + beat * 3 + std::size_t(r) * beat / 4,
                                 0.3f + 0.12f * float(r), midiHz(float(plan.key)), noise);
                    }
                }
                if (b % 8 == 0) {
                    playDrum(mix, Drum::Cymbal, at, 0.8f, 0, noise);
                }
                break;
            case 1:
                // Military snare: a march figure with a roll into every fourth bar.
                for (int s = 0; s < 8; ++s) {
                    // Snare on eighths 0, 2, 3, 4 and 6, accented on beats 1 and 3.
                    const bool on = s == 0 || s == 2 || s == 3 || s == 4 || s == 6;
                    if (on) {
                        playDrum(mix, Drum::Snare, at + std::size_t(s) * eighth, s % 4 == 0 ? 0.7f : 0.45f, 0,
                                 noise);
                    }
                }
                if (b % 4 == 3) {
                    for (int r = 0; r < 8; ++r) {
                        // Eight 32nd-note strokes across the last beat, rising in velocity from
                        // 0.2 to 0.55.
                        playDrum(mix, Drum::Snare, at + beat * 3 + std::size_t(r) * beat / 8,
                                 0.2f + 0.05f * float(r), 0, noise);
                    }
                }
                playDrum(mix, Drum::Kick, at, 0.9f, 0, noise);
                playDrum(mix, Drum::Kick, at + beat * 2, 0.7f, 0, noise);
                if (b % 8 == 0) {
                    playDrum(mix, Drum::Cymbal, at, 0.7f, 0, noise);
                }
                break;
            // Every style other than 0 and 1 falls here: hi-hat on each eighth, kick on eighths 0,
            // 3 and 4, snare on 2 and 6, plus a timpani on the chord root.
            default:
                for (int s = 0; s < 8; ++s) {
                    playDrum(mix, Drum::HiHat, at + std::size_t(s) * eighth, s % 2 == 0 ? 0.6f : 0.35f, 0,
                             noise);
                    if (s == 0 || s == 3 || s == 4) {
                        playDrum(mix, Drum::Kick, at + std::size_t(s) * eighth, 1.0f, 0, noise);
                    }
                    if (s == 2 || s == 6) {
                        playDrum(mix, Drum::Snare, at + std::size_t(s) * eighth, 0.7f, 0, noise);
                    }
                }
                playDrum(mix, Drum::Timpani, at, 0.6f, midiHz(float(plan.key + c.root)), noise);
                if (b % 8 == 0) {
                    playDrum(mix, Drum::Cymbal, at, 0.8f, 0, noise);
                }
                break;
        }
    }
    // Room: a few early reflections taken around the loop, so the tail wraps like the notes.
    const std::size_t n = mix.length();
    std::vector<float> l(n), r(n);
    // Each side takes four delayed copies of the opposite channel at falling gains, so the two
    // sides differ.
    const std::size_t tapsL[] = {1931, 3571, 6113, 9941}, tapsR[] = {2459, 4297, 7219, 11113};
    const float gains[] = {0.32f, 0.24f, 0.17f, 0.11f};
    for (std::size_t i = 0; i < n; ++i) {
        float wl = mix.left[i], wr = mix.right[i];
        for (int k = 0; k < 4; ++k) {
            wl += gains[k] * mix.right[(i + n - tapsL[k]) % n];
            wr += gains[k] * mix.left[(i + n - tapsR[k]) % n];
        }
        l[i] = wl;
        r[i] = wr;
    }
    float peak = 0;
    for (std::size_t i = 0; i < n; ++i) {
        peak = std::max({peak, std::abs(l[i]), std::abs(r[i])});
    }
    // Scales the loudest sample to 1.6 before tanh rounds off the peaks, and 0.85 leaves headroom:
    // the loudest output is tanh(1.6) × 0.85, about 0.78. A silent track keeps gain 1.
    const float gain = peak > 0 ? 1.6f / peak : 1.0f;
    for (std::size_t i = 0; i < n; ++i) {
        l[i] = std::tanh(l[i] * gain) * 0.85f;
        r[i] = std::tanh(r[i] * gain) * 0.85f;
    }
    return {l, r};
}

}  // namespace

// Progressions are chord roots in semitones above each track's key, four or eight bars long and
// repeated. Each plan is rendered, encoded at Vorbis quality 0.25 and written to its path.
void writeMusic(Output& out) {
    const std::vector<Chord> epic = {{0, true}, {8, false}, {3, false}, {10, false},
                                     {0, true}, {5, true},  {7, false}, {7, false}};
    const std::vector<Chord> march = {{0, true},  {0, true},  {5, true}, {7, false},
                                      {8, false}, {3, false}, {5, true}, {7, false}};
    const std::vector<Chord> trench = {{0, true}, {10, false}, {8, false}, {7, false}};
    const std::vector<Chord> drive = {{0, true}, {8, false}, {10, false}, {0, true},
                                      {5, true}, {8, false}, {7, false},  {7, false}};
    const std::vector<Chord> stand = {{0, true},  {3, false}, {10, false}, {5, true},
                                      {8, false}, {3, false}, {5, true},   {7, false}};
    // Fields follow TrackPlan: file, tempo, bars, key, progression, drum style, melody density,
    // lead octave, seed and eighth-note bass.
    const std::vector<TrackPlan> tracks = {
        {"slowepic.ogg", 66.0f, 28, 38, epic, 0, 0.25f, 2, 11, false},
        {"Music/advance.ogg", 116.0f, 48, 40, march, 1, 0.45f, 2, 12, true},
        {"Music/trenches.ogg", 92.0f, 36, 36, trench, 0, 0.35f, 2, 13, false},
        {"Music/assault.ogg", 138.0f, 56, 43, drive, 2, 0.55f, 2, 14, true},
        {"Music/laststand.ogg", 84.0f, 34, 41, stand, 1, 0.35f, 2, 15, false},
    };
    // The serial counts up by one per track, so each stream gets a different serial.
    int serial = 0x7E1;
    for (const TrackPlan& t : tracks) {
        const auto [l, r] = renderTrack(t);
        out.file(t.file, encodeVorbis(l, r, kRate, 0.25f, serial++));
    }
}

}  // namespace contentgen
