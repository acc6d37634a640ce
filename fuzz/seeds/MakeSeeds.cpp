// Writes the seed inputs of every fuzz harness, with the project's own writers where there are
// any: MakeSeeds DIRECTORY makes DIRECTORY/<harness>/ for each harness.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../tests/audio/OggFile.h"
#include "../../tests/platform_real/Fixtures.h"
#include "../../tests/replay/SyntheticBattle.h"
#include "net/Messages.h"
#include "replay/ReplayFile.h"

namespace {

namespace fs = std::filesystem;

// Creates the directory and its parents before each write, so seeds can go into a fresh output
// tree. The file is binary, so encoder output with newlines or zero bytes reaches disk unchanged.
void put(const fs::path& dir, const std::string& name, const std::string& bytes) {
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << bytes;
}

// Copies the bytes one for one into a string, so fixture output can be passed to put or joined
// after a text line.
std::string text(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Appends the low 16 bits of v, low byte first: 0x1234 appends 0x34 and then 0x12.
void le16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
// Two le16 halves, low half first, give four little-endian bytes: 36 appends 24 00 00 00.
void le32(std::string& s, unsigned v) {
    le16(s, v & 0xFFFF);
    le16(s, v >> 16);
}

// Builds a PCM WAV with a RIFF header, a 16-byte fmt chunk and a data chunk. The samples are made
// first so that their size is known for both length fields.
std::string wav(int channels, int rate, int bits, int frames) {
    std::string data;
    // There are frames * channels interleaved samples. 8-bit samples are unsigned bytes from 128
    // to 191, and 16-bit ones are i * 517 cut to 16 bits, so they wrap across the whole range.
    for (int i = 0; i < frames * channels; ++i) {
        if (bits == 8)
            data += static_cast<char>(128 + (i % 64));
        else
            le16(data, static_cast<unsigned>((i * 517) & 0xFFFF));
    }
    std::string s = "RIFF";
    // The RIFF size counts everything after its own 8 bytes: "WAVE" (4), the fmt chunk (8 + 16)
    // and the data chunk header (8) make 36, plus the samples. The mono 8-bit seed of 40 frames
    // gives 76.
    le32(s, static_cast<unsigned>(36 + data.size()));
    s += "WAVEfmt ";
    le32(s, 16);
    le16(s, 1);
    le16(s, static_cast<unsigned>(channels));
    le32(s, static_cast<unsigned>(rate));
    // The byte rate, then the block align: stereo 16-bit at 22050 gives 88200 bytes a second and 4
    // bytes a frame.
    le32(s, static_cast<unsigned>(rate * channels * bits / 8));
    le16(s, static_cast<unsigned>(channels * bits / 8));
    le16(s, static_cast<unsigned>(bits));
    s += "data";
    le32(s, static_cast<unsigned>(data.size()));
    return s + data;
}

// A bitmap font of two 4 x 4 glyphs with `bpp` bits per pixel, as BDF writes them.
std::string bdf(int bpp) {
    // Hex digits per bitmap row: the row's 4 * bpp bits are padded to whole bytes, at two digits a
    // byte. bpp 1 gives (4 + 7) / 8 = 1 byte, so 2 digits; bpp 8 gives 4 bytes, so 8 digits.
    const int digits = (4 * bpp + 7) / 8 * 2;
    std::string rows;
    for (int y = 0; y < 4; ++y) {
        // Room for up to 8 digits, the newline and the terminator.
        char row[24];
        // Each row takes a different slice of the constant, shifted by 3 * y and masked to 4 * bpp
        // bits, and is zero-padded to the full digit count.
        std::snprintf(row, sizeof row, "%0*llX\n", digits,
                      (0x1B2E4F87ull >> (y * 3)) & ((1ull << (4 * bpp)) - 1ull));
        rows += row;
    }
    // The bit depth goes in as SIZE's fourth field, and CHARS 2 matches the two glyphs written
    // below.
    std::string s =
        "STARTFONT 2.1\nFONT -velmora-seed-medium-r-normal--4-40-75-75-c-40-iso8859-1\nSIZE 4 75 75 " +
        std::to_string(bpp) +
        "\nFONTBOUNDINGBOX 4 4 0 0\nSTARTPROPERTIES 3\nFAMILY_NAME \"Velmora Seed\"\nFONT_ASCENT 4\n"
        "FONT_DESCENT 0\nENDPROPERTIES\nCHARS 2\n";
    // Both glyphs, encodings 65 and 66, share the same four bitmap rows.
    for (const char* c : {"65", "66"}) {
        s += std::string("STARTCHAR c") + c + "\nENCODING " + c +
             "\nSWIDTH 500 0\nDWIDTH 5 0\nBBX 4 4 0 0\nBITMAP\n" + rows + "ENDCHAR\n";
    }
    return s + "ENDFONT\n";
}

}  // namespace

int main(int argc, char** argv) {
    // A wrong argument count prints the usage and returns 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeSeeds DIRECTORY\n");
        return 2;
    }
    const fs::path out = argv[1];

    // Battlefields: an empty one, one with every feature, a broken one, a hill.
    const fs::path world = out / "world";
    put(world, "empty.bfd", "0 0 0 0 0 0 4294967295 1 1 1Graphics/default");
    put(world, "everything.bfd",
        "4 3 2 1 2 1 0 0 -1 -12 -30 -13408615 100 0 -2130771968 50 -60 0 1 2 3 0 1 1 2 4 3 1 0 0 1 3 4 2 1 2 "
        "10 "
        "-20 45 3 -5 7 -30 15 200 -100 0 0 10 -50 -7 -3 300 -200 4294967295 2 1 2Graphics/snow");
    put(world, "badvertex.bfd",
        "3 1 0 0 0 0 0 0 -1 10 0 -1 0 10 -1 1 2 4 0 1 1 4294967295 1 1 1Graphics/default");
    put(world, "hill.bfd",
        "6 4 0 0 1 1 0 0 -1 100 0 -1 100 -50 -1 0 -50 -1 50 -80 -1 50 20 -1 1 2 3 0 1 1 1 3 4 1 0 2 4 3 5 2 "
        "1 0 1 2 "
        "6 0 0 1 50 -60 70 -100 4278190080 1 1 2 Graphics/jungle");

    const fs::path controls = out / "controls";
    // Controls seeds: an empty file, one with a comment line, a none binding, a numbered key and
    // several bindings per action, and one that gives a single action three keys.
    put(controls, "empty.cfg", "");
    put(controls, "rebound.cfg",
        "# mine\nfire = key:F mouse:left pad:rightshoulder\nthrow = none\nwalk_left = key:#146 pad:rightx-\n"
        "menu_choose = key:Return key:Space\nrumble = off\n");
    put(controls, "broken.cfg", "fire = key:F key:G key:H\n");
    const fs::path settings = out / "settings";
    // Settings seeds of six fields each. The last puts a non-number in the second field.
    put(settings, "default.cfg", "800 600 1 1 1 1 ");
    put(settings, "mixed.cfg", "1024 768 0 5 7 0\n");
    put(settings, "stops.cfg", "1280 x 1 1 1 1");

    const fs::path playlist = out / "playlist";
    // Playlists: a count, then a path and a number per line, one number in exponent form. The
    // short one claims five entries and ends on a path with no number.
    put(playlist, "music.txt", "3\nMusic/one.ogg 100\nMusic/two.ogg 60\nMusic/three.ogg 7e8\n");
    put(playlist, "short.txt", "5 a.ogg 100 b.ogg");

    const fs::path sounds = out / "wav";
    // 8-bit mono at 11025 Hz and 16-bit stereo at 22050 Hz, 40 frames each.
    put(sounds, "mono8.wav", wav(1, 11025, 8, 40));
    put(sounds, "stereo16.wav", wav(2, 22050, 16, 40));

    const fs::path music = out / "ogg";
    // writeOgg writes to a path instead of returning bytes, so the directory has to exist first.
    fs::create_directories(music);
    audio::testing::writeOgg((music / "mono.ogg").string(), 1, 8000, 3000, 1);
    audio::testing::writeOgg((music / "stereo.ogg").string(), 2, 11025, 2000, 2);
    {
        // The two files just written are joined byte for byte. The block closes the output file
        // when it ends.
        std::ofstream chained(music / "chained.ogg", std::ios::binary);
        chained << std::ifstream(music / "mono.ogg", std::ios::binary).rdbuf()
                << std::ifstream(music / "stereo.ogg", std::ios::binary).rdbuf();
    }

    // Six pixels for the 3 x 2 images; the fifth differs from the rest in its top byte.
    const std::vector<std::uint32_t> px = {0xFFFF0000, 0xFFFFFFFF, 0xFF0000FF,
                                           0xFF00FF00, 0x80102030, 0xFF000000};
    const fs::path images = out / "image";
    put(images, "rgb24.bmp", text(fixtures::bmp(3, 2, 24, px)));
    put(images, "rgb32.bmp", text(fixtures::bmp(3, 2, 32, px)));
    // A 2 x 2 8-bit image given only by four palette indices and a two-entry palette.
    put(images, "pal8.bmp", text(fixtures::bmp(2, 2, 8, {}, {0, 1, 1, 0}, {0xFFFFFFFF, 0xFF336699})));
    // The two TGA flags are varied: both off here, both on for rle24, and only the first on in the
    // tga theme seed.
    put(images, "raw32.tga", text(fixtures::tga(3, 2, 32, px, false, false)));
    put(images, "rle24.tga", text(fixtures::tga(3, 2, 24, px, true, true)));

    const fs::path fonts = out / "font";
    for (int bpp : {1, 2, 4, 8})
        put(fonts, "grey" + std::to_string(bpp) + ".bdf", bdf(bpp));

    const fs::path listing = out / "maplisting";
    // The first line is a name pattern; each later line is a one-character prefix followed by a
    // name.
    put(listing, "maps",
        "*.bfd\nfAlpha.bfd\nfbeta.BFD\ndFolder.bfd\npPipe.bfd\nlLink.bfd\nxGone.bfd\nfnotes.txt\n");
    put(listing, "question", "?.bfd\nfa.bfd\nfab.bfd\n");

    const fs::path theme = out / "theme";
    // Each seed's first line is the directory and the rest is image bytes. The "long" seed uses a
    // 250-character name, and "climbing" names a directory above its own.
    put(theme, "default", "Graphics/default\n" + text(fixtures::bmp(3, 2, 24, px)));
    put(theme, "tga", "Graphics/snow\n" + text(fixtures::tga(3, 2, 32, px, true, false)));
    put(theme, "long", std::string(250, 'g') + "\n" + text(fixtures::bmp(3, 2, 24, px)));
    put(theme, "climbing", "../outside\n" + text(fixtures::bmp(3, 2, 24, px)));

    // Replays by the game's own writer: an empty battle, a few frames of every coding, and five
    // seconds of a player (with a short battlefield and a little weather, to stay small).
    const fs::path replays = out / "replay";
    // Only the game version is set, so every other part of the replay is left at its default.
    replay::Replay empty;
    empty.header.gameVersion = "2.1.0";
    put(replays, "empty.vrp", replay::encodeReplay(empty));
    // few starts as a copy of empty, so it keeps the version.
    replay::Replay few = empty;
    few.summary = {"a.bfd", 1, 2, true, replay::Outcome::AxisWon, 3, 4, 2.45, 3, 1'797'000'000};
    few.header.battlefield = "0 0 0 0 0 0 4294967295 1 1 1Graphics/default";
    few.header.themeDirectory = "Graphics/default";
    few.header.weather = {1.5f, 2.0f, 3.0f, 0.0f, 20.0f};
    // The frames include extreme values: an integer near the top of 32 bits, -0.0f, 1e-9f and 2^31
    // as a float.
    few.frames = {{0.8f, 4294967290u, 10.0f, 20.0f, 1.0f, -1.0f, 3, 1, 1},
                  {0.85f, 7u, 10.5f, -0.0f, 0.0f, 2.0f, 1, 4, 1},
                  {1e-9f, 7u, 2147483648.0f, 20.0f, 0.0f, 0.0f, 4, 8, 2}};
    few.jumps = {{0, {}}, {2, {}}};
    few.jumps[1].state.fill(0xA5);
    few.checkpoints = {{1, 1.65, 0x0123456789ABCDEFull}, {2, 2.45, 7}};
    put(replays, "few.vrp", replay::encodeReplay(few));
    replay::Replay player = replaytest::syntheticBattle(300, 7);
    player.header.battlefield = few.header.battlefield;
    player.header.weather.resize(10);
    put(replays, "player.vrp", replay::encodeReplay(player));
    // A network battle of three seats: held inputs, aims on and off the quarter-pixel grid, a
    // seat passed to the computer, a draw outside the battle, digests.
    replay::Replay seats = few;
    // seats keeps few's header, summary and weather. Its frames are cleared because the steps
    // below carry the inputs.
    seats.frames.clear();
    seats.summary.seats = 3;
    seats.seats = {{"Host", 0}, {"Ann", 1}, {"Bob", 0}};
    seats.viewSeat = 2;
    seats.steps = {{1.0f, 4294967290u, 0, {{10.25f, -20.0f, 3, 2, 4}, {}, {1e6f, -1e6f, 7, 15, 0}}},
                   {1.0f, 10u, 0, {{10.5f, -20.0f, 1, 2, 4}, {}, {1e6f, -1e6f, 7, 15, 0}}},
                   {0.85f, 27u, 2, {{10.5f, 1.0f / 3.0f, 1, 2, 4}, {-0.0f, 0.0f, 0, 0, 1}, {}}}};
    seats.jumps = {{1, {}}};
    seats.checkpoints = {{0, 1.0, 0x0123456789ABCDEFull}, {2, 2.85, 7}};
    put(replays, "seats.vrp", replay::encodeReplay(seats));

    // One message of every kind, by the encoder the game sends with.
    const fs::path messages = out / "net";
    // The state is value-initialized and then filled with 0x5A; the first four bytes are set next.
    replay::GeneratorState g{};
    g.fill(0x5A);
    g[0] = 3;  // a sound state: the generator's kind, rear position 0
    g[1] = g[2] = g[3] = 0;
    const std::vector<net::LobbyPlayer> players{{0, "Host", net::Side::Allied, true},
                                                {1, "Ann", net::Side::Axis, false}};
    const std::vector<net::Message> samples{
        net::Hello{net::kProtocolVersion, "2.1.0", "Ann", net::Side::Axis},
        net::SetName{"Bob"},
        net::SetSide{net::Side::Axis},
        net::SetReady{true},
        net::WantBattlefield{},
        net::Lobby{1, "Ashfields.bfd", "Graphics/default", 40, 0x1234ull, 1, true, players},
        net::BattlefieldChunk{0, "0 0 0 0 0 0 4294967295 1 1 1Graphics/default"},
        net::Start{g, players},
        net::Farewell{"The host has left."},
        net::InputFor{3, {-12.5f, 300.25f, 5, 1, 3}},
        net::StepChanges{0, 1.0f, 123456, 2, 0b11, {{1, 2, 7, 15, 4}, {}}, {g}},
        net::StepChanges{1, 1.0f, 123476, 0, 0, {}, {}},
        net::DigestAt{49, 0x0123456789ABCDEFull},
        net::SeatLost{1, "Ann has left."},
        net::Ping{42, false},
    };
    // Files are named by their position in samples, so inserting a message renames every seed
    // after it.
    for (std::size_t i = 0; i < samples.size(); ++i)
        put(messages, "kind" + std::to_string(i), net::encode(samples[i]));
    return 0;
}
