/*
 * Turns each Message variant into bytes and back. Encoder is a visitor that writes a kind byte,
 * then the fields through Writer, least significant byte first; it returns false when a bound
 * fails, and encode then yields an empty string. decode reads the kind byte and hands the rest to
 * decodeBody. decodeBody parses that kind's fields through Reader, whose every read fails when too
 * few bytes remain, and decode refuses any message that leaves bytes unread. The encoder and the
 * decoder share their checks (nameOk, readInput through inputOk, kMaxElapsed), so what one accepts
 * the other accepts too.
 */
#include "net/Messages.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "replay/Digest.h"

namespace net {

namespace {

// These byte values are what goes on the wire: inserting or reordering a kind shifts the byte of
// every kind after it, and a peer using the other order would misread them.
enum Kind : std::uint8_t {
    kHello = 1,
    kSetName,
    kSetSide,
    kSetReady,
    kWantBattlefield,
    kLobby,
    kBattlefieldChunk,
    kStart,
    kFarewell,
    kInputFor,
    kStep,
    kDigestAt,
    kSeatLost,
    kPing,
};

class Writer {
  public:
    void u8(std::uint8_t v) { out += static_cast<char>(v); }
    void u16(std::uint16_t v) { unsigned_(v, 2); }
    void u32(std::uint32_t v) { unsigned_(v, 4); }
    void u64(std::uint64_t v) { unsigned_(v, 8); }
    // The float travels as its raw bit pattern, so every value comes back bit for bit; the decoder
    // then refuses the non-finite ones.
    void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
    // False when the text is longer than `limit`: the message is not sent then.
    bool text(const std::string& s, std::size_t limit) {
        if (s.size() > limit)
            return false;
        u32(static_cast<std::uint32_t>(s.size()));
        out += s;
        return true;
    }
    std::string out;

  private:
    // Example: u16(0x1234) appends 0x34 and then 0x12.
    void unsigned_(std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
};

// Every read returns false instead of running past the end; callers abandon the whole message on
// the first false, so the position left after a failed read never matters.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : in_(bytes) {}
    bool u8(std::uint8_t& v) {
        std::uint64_t x;
        if (!unsigned_(x, 1))
            return false;
        v = static_cast<std::uint8_t>(x);
        return true;
    }
    bool u16(std::uint16_t& v) {
        std::uint64_t x;
        if (!unsigned_(x, 2))
            return false;
        v = static_cast<std::uint16_t>(x);
        return true;
    }
    bool u32(std::uint32_t& v) {
        std::uint64_t x;
        if (!unsigned_(x, 4))
            return false;
        v = static_cast<std::uint32_t>(x);
        return true;
    }
    bool u64(std::uint64_t& v) { return unsigned_(v, 8); }
    // A finite float within ±limit.
    bool f32(float& v, float limit) {
        std::uint32_t bits;
        if (!u32(bits))
            return false;
        v = std::bit_cast<float>(bits);
        return std::isfinite(v) && std::fabs(v) <= limit;
    }
    // Only 0 and 1 are accepted, so each bool has a single encoding and a decoded message compares
    // equal to the one encoded.
    bool flag(bool& v) {
        std::uint8_t x;
        if (!u8(x) || x > 1)
            return false;
        v = x == 1;
        return true;
    }
    // The length is checked against the limit and the bytes left before anything is copied.
    bool text(std::string& s, std::size_t limit) {
        std::uint32_t n;
        // in_.size() - pos_ cannot wrap, since pos_ never passes in_.size().
        if (!u32(n) || n > limit || n > in_.size() - pos_)
            return false;
        s.assign(in_.substr(pos_, n));
        pos_ += n;
        return true;
    }
    bool bytes(std::uint8_t* to, std::size_t n) {
        if (n > in_.size() - pos_)
            return false;
        std::memcpy(to, in_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    bool done() const { return pos_ == in_.size(); }

  private:
    // Example: the bytes 0x34 0x12 with n = 2 give 0x1234; the unsigned char cast keeps bytes
    // above 0x7F from sign-extending.
    bool unsigned_(std::uint64_t& v, std::size_t n) {
        if (n > in_.size() - pos_)
            return false;
        v = 0;
        for (std::size_t i = 0; i < n; ++i)
            v |= static_cast<std::uint64_t>(static_cast<unsigned char>(in_[pos_ + i])) << (8 * i);
        pos_ += n;
        return true;
    }
    std::string_view in_;
    std::size_t pos_ = 0;
};

// Side has two values, so any byte above 1 refuses the message.
bool readSide(Reader& r, Side& side) {
    std::uint8_t v;
    if (!r.u8(v) || v > 1)
        return false;
    side = static_cast<Side>(v);
    return true;
}

// The name must already be in its cleaned form: " Bob" fails because cleanName trims it to "Bob".
// An empty name fails because cleanName turns it into "Player".
bool nameOk(const std::string& name) {
    return !name.empty() && cleanName(name) == name;
}

// The count goes out as one byte, which kMaxPlayers (at most 8) keeps in range. A false here makes
// the enclosing Encoder call fail, and the partly written bytes are thrown away.
bool writePlayers(Writer& w, const std::vector<LobbyPlayer>& players) {
    if (players.size() > static_cast<std::size_t>(kMaxPlayers))
        return false;
    w.u8(static_cast<std::uint8_t>(players.size()));
    for (const LobbyPlayer& p : players) {
        w.u8(p.seat);
        if (!w.text(p.name, kMaxNameBytes))
            return false;
        w.u8(static_cast<std::uint8_t>(p.side));
        w.u8(p.ready ? 1 : 0);
    }
    return true;
}

// The vector is resized before any player is read; on a false the caller discards it along with
// the whole message.
bool readPlayers(Reader& r, std::vector<LobbyPlayer>& players) {
    std::uint8_t n;
    if (!r.u8(n) || n > kMaxPlayers)
        return false;
    players.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        LobbyPlayer& p = players[i];
        // Seats are numbered in order, so no two players share one.
        if (!r.u8(p.seat) || p.seat != i || !r.text(p.name, kMaxNameBytes) || !nameOk(p.name) ||
            !readSide(r, p.side) || !r.flag(p.ready))
            return false;
    }
    return true;
}

// Always 11 bytes: two 4-byte floats and three single bytes, in the order readInput expects.
void writeInput(Writer& w, const SeatInput& in) {
    w.f32(in.aimX);
    w.f32(in.aimY);
    w.u8(in.buttons);
    w.u8(in.keys);
    w.u8(in.selectedClass);
}

// buttons above 7 or keys above 15 have bits beyond the flags they hold; selectedClass may run
// from 0 to kMaxClass.
bool readInput(Reader& r, SeatInput& in) {
    return r.f32(in.aimX, kMaxCoordinate) && r.f32(in.aimY, kMaxCoordinate) && r.u8(in.buttons) &&
           in.buttons <= 7 && r.u8(in.keys) && in.keys <= 15 && r.u8(in.selectedClass) &&
           in.selectedClass <= kMaxClass;
}

// Encodes and decodes a copy, so the encoder refuses exactly what readInput would: aimX of NaN or
// 2e6, or buttons of 8, all fail.
bool inputOk(const SeatInput& in) {
    Writer w;
    writeInput(w, in);
    Reader r(w.out);
    SeatInput back;
    return readInput(r, back);
}

// Each operator writes its kind and fields first and checks its bounds afterwards; that order is
// harmless because encode drops the output on false. Field order in each operator must match the
// same kind's case in decodeBody.
struct Encoder {
    Writer w;
    bool operator()(const Hello& m) {
        w.u8(kHello);
        w.u16(m.protocol);
        w.u8(static_cast<std::uint8_t>(m.side));
        return w.text(m.gameVersion, replay::kMaxTextBytes) && nameOk(m.name) &&
               w.text(m.name, kMaxNameBytes);
    }
    bool operator()(const SetName& m) {
        w.u8(kSetName);
        return nameOk(m.name) && w.text(m.name, kMaxNameBytes);
    }
    bool operator()(const SetSide& m) {
        w.u8(kSetSide);
        w.u8(static_cast<std::uint8_t>(m.side));
        return true;
    }
    bool operator()(const SetReady& m) {
        w.u8(kSetReady);
        w.u8(m.ready ? 1 : 0);
        return true;
    }
    bool operator()(const WantBattlefield&) {
        w.u8(kWantBattlefield);
        return true;
    }
    // yourSeat must index players, and the players must be seats 0, 1, 2 … in order, the same rule
    // readPlayers applies.
    bool operator()(const Lobby& m) {
        w.u8(kLobby);
        w.u8(m.yourSeat);
        w.u32(m.battlefieldBytes);
        w.u64(m.battlefieldHash);
        w.u8(m.difficulty);
        w.u8(m.weather ? 1 : 0);
        return m.difficulty <= 2 && m.battlefieldBytes <= replay::kMaxBattlefieldBytes &&
               w.text(m.battlefieldName, kMaxFileNameBytes) &&
               w.text(m.themeDirectory, replay::kMaxTextBytes) && writePlayers(w, m.players) &&
               m.yourSeat < m.players.size() && playersOk(m.players);
    }
    bool operator()(const BattlefieldChunk& m) {
        w.u8(kBattlefieldChunk);
        w.u32(m.offset);
        return m.offset <= replay::kMaxBattlefieldBytes && w.text(m.bytes, kChunkBytes);
    }
    bool operator()(const Start& m) {
        w.u8(kStart);
        for (std::uint8_t b : m.generator)
            w.u8(b);
        // generatorStateSound is the check that decodeBody also applies, so a Start the peer would
        // refuse is never sent.
        return replay::generatorStateSound(m.generator) && !m.players.empty() && writePlayers(w, m.players) &&
               playersOk(m.players);
    }
    bool operator()(const Farewell& m) {
        w.u8(kFarewell);
        return w.text(m.reason, kMaxReasonBytes);
    }
    bool operator()(const InputFor& m) {
        w.u8(kInputFor);
        w.u32(m.step);
        writeInput(w, m.input);
        return inputOk(m.input);
    }
    // changed must hold one input per set bit, in seat order. Example: changedSeats 0b00000101
    // needs exactly two inputs, seat 0's and then seat 2's. elapsed must lie in (0, kMaxElapsed].
    bool operator()(const StepChanges& m) {
        w.u8(kStep);
        w.u32(m.step);
        w.f32(m.elapsed);
        w.u32(m.ticks);
        w.u8(m.computerSeats);
        w.u8(m.changedSeats);
        if (m.changed.size() != static_cast<std::size_t>(std::popcount(m.changedSeats)) ||
            m.jumps.size() > kMaxJumpsPerStep || !(m.elapsed > 0.0f && m.elapsed <= kMaxElapsed))
            return false;
        for (const SeatInput& in : m.changed) {
            if (!inputOk(in))
                return false;
            writeInput(w, in);
        }
        // The jump count fits one byte because it was checked against kMaxJumpsPerStep (4) above.
        w.u8(static_cast<std::uint8_t>(m.jumps.size()));
        for (const replay::GeneratorState& j : m.jumps) {
            if (!replay::generatorStateSound(j))
                return false;
            for (std::uint8_t b : j)
                w.u8(b);
        }
        return true;
    }
    bool operator()(const DigestAt& m) {
        w.u8(kDigestAt);
        w.u32(m.step);
        w.u64(m.digest);
        return true;
    }
    bool operator()(const SeatLost& m) {
        w.u8(kSeatLost);
        w.u8(m.seat);
        return m.seat < kMaxPlayers && w.text(m.line, kMaxReasonBytes);
    }
    bool operator()(const Ping& m) {
        w.u8(kPing);
        w.u32(m.nonce);
        w.u8(m.reply ? 1 : 0);
        return true;
    }
    // Mirrors readPlayers: seat i must hold number i, and its name must pass nameOk.
    static bool playersOk(const std::vector<LobbyPlayer>& players) {
        for (std::size_t i = 0; i < players.size(); ++i)
            if (players[i].seat != i || !nameOk(players[i].name))
                return false;
        return true;
    }
    // The decoder reads elapsed against this same limit, so both ends agree on the range.
    static constexpr float kMaxElapsed = 10.0f;
};

// Returns nullopt on the first field that fails; bytes left over are decode's to check.
std::optional<Message> decodeBody(std::uint8_t kind, Reader& r) {
    switch (kind) {
        case kHello: {
            Hello m;
            if (r.u16(m.protocol) && readSide(r, m.side) && r.text(m.gameVersion, replay::kMaxTextBytes) &&
                r.text(m.name, kMaxNameBytes) && nameOk(m.name))
                return m;
            break;
        }
        case kSetName: {
            SetName m;
            if (r.text(m.name, kMaxNameBytes) && nameOk(m.name))
                return m;
            break;
        }
        case kSetSide: {
            SetSide m;
            if (readSide(r, m.side))
                return m;
            break;
        }
        case kSetReady: {
            SetReady m;
            if (r.flag(m.ready))
                return m;
            break;
        }
        case kWantBattlefield:
            // No fields are read, so a WantBattlefield followed by anything else is refused by
            // decode's done() check.
            return WantBattlefield{};
        case kLobby: {
            Lobby m;
            if (r.u8(m.yourSeat) && r.u32(m.battlefieldBytes) &&
                m.battlefieldBytes <= replay::kMaxBattlefieldBytes && r.u64(m.battlefieldHash) &&
                r.u8(m.difficulty) && m.difficulty <= 2 && r.flag(m.weather) &&
                r.text(m.battlefieldName, kMaxFileNameBytes) &&
                r.text(m.themeDirectory, replay::kMaxTextBytes) && readPlayers(r, m.players) &&
                m.yourSeat < m.players.size())
                return m;
            break;
        }
        case kBattlefieldChunk: {
            BattlefieldChunk m;
            if (r.u32(m.offset) && m.offset <= replay::kMaxBattlefieldBytes && r.text(m.bytes, kChunkBytes))
                return m;
            break;
        }
        case kStart: {
            Start m;
            // A generator state the library could not run on is no battle to start.
            if (r.bytes(m.generator.data(), m.generator.size()) && replay::generatorStateSound(m.generator) &&
                readPlayers(r, m.players) && !m.players.empty())
                return m;
            break;
        }
        case kFarewell: {
            Farewell m;
            if (r.text(m.reason, kMaxReasonBytes))
                return m;
            break;
        }
        case kInputFor: {
            InputFor m;
            if (r.u32(m.step) && readInput(r, m.input))
                return m;
            break;
        }
        case kStep: {
            // The mask bounds the inputs that follow (at most one per seat); which seats the
            // battle has is the lockstep's to check.
            StepChanges m;
            std::uint8_t jumps;
            if (!r.u32(m.step) || !r.f32(m.elapsed, Encoder::kMaxElapsed) || !(m.elapsed > 0.0f) ||
                !r.u32(m.ticks) || !r.u8(m.computerSeats) || !r.u8(m.changedSeats))
                break;
            // popcount of one byte is at most 8, so no more than eight inputs are allocated,
            // whatever the sender claims.
            m.changed.resize(static_cast<std::size_t>(std::popcount(m.changedSeats)));
            bool ok = true;
            for (SeatInput& in : m.changed)
                ok = ok && readInput(r, in);
            if (!ok || !r.u8(jumps) || jumps > kMaxJumpsPerStep)
                break;
            // The count is checked against kMaxJumpsPerStep before the resize, so a bad byte
            // cannot make a large allocation.
            m.jumps.resize(jumps);
            for (replay::GeneratorState& j : m.jumps)
                ok = ok && r.bytes(j.data(), j.size()) && replay::generatorStateSound(j);
            if (ok)
                return m;
            break;
        }
        case kDigestAt: {
            DigestAt m;
            if (r.u32(m.step) && r.u64(m.digest))
                return m;
            break;
        }
        case kSeatLost: {
            SeatLost m;
            if (r.u8(m.seat) && m.seat < kMaxPlayers && r.text(m.line, kMaxReasonBytes))
                return m;
            break;
        }
        case kPing: {
            Ping m;
            if (r.u32(m.nonce) && r.flag(m.reply))
                return m;
            break;
        }
        default:
            break;
    }
    return std::nullopt;
}

}  // namespace

// An empty result means the message was refused; a message that encodes is never empty, since it
// starts with its kind byte.
std::string encode(const Message& message) {
    Encoder e;
    if (!std::visit(e, message))
        return {};
    return std::move(e.w.out);
}

// Empty input fails at the kind byte.
std::optional<Message> decode(std::string_view bytes) {
    Reader r(bytes);
    std::uint8_t kind;
    if (!r.u8(kind))
        return std::nullopt;
    std::optional<Message> m = decodeBody(kind, r);
    // A well-formed Ping followed by one extra byte is refused here.
    if (!m || !r.done())
        return std::nullopt;
    return m;
}

// Pings go unreliable; the kinds exchanged during the battle share one ordered channel; every
// other kind goes on the lobby channel.
Channel channelOf(const Message& message) {
    if (std::holds_alternative<Ping>(message))
        return kPingChannel;
    if (std::holds_alternative<InputFor>(message) || std::holds_alternative<StepChanges>(message) ||
        std::holds_alternative<DigestAt>(message) || std::holds_alternative<SeatLost>(message))
        return kBattleChannel;
    return kLobbyChannel;
}

// `most` caps the characters kept before trimming, so the result can be shorter. Example: "
// A\x01B  " keeps "  AB  " and trims to "AB"; a text of spaces alone gives `otherwise`.
std::string printableText(std::string_view text, std::size_t most, std::string_view otherwise) {
    std::string out;
    for (char c : text) {
        if (out.size() == most)
            break;
        // This range drops every byte outside printable ASCII, whether char is signed or unsigned.
        if (c >= 0x20 && c < 0x7F)
            out += c;
    }
    // No spaces at either end, so two texts that look the same are the same.
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    std::size_t lead = out.find_first_not_of(' ');
    out = lead == std::string::npos ? std::string() : out.substr(lead);
    return out.empty() ? std::string(otherwise) : out;
}

std::string cleanName(std::string_view name) {
    return printableText(name, kMaxNameBytes, "Player");
}

// Example with most = 4: "abcé" is a b c 0xC3 0xA9. text[4] is the continuation byte 0xA9, so end
// steps back to 3, which is the lead byte 0xC3, and the result is "abc".
std::string cutText(std::string_view text, std::size_t most) {
    if (text.size() <= most)
        return std::string(text);
    // Back to the start of the sequence the cut falls in (continuation bytes are 10xxxxxx; a
    // sequence has at most three). Bytes that are no UTF-8 are cut where they stand.
    std::size_t end = most;
    while (end > 0 && most - end < 3 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u)
        --end;
    // If end still sits on a continuation byte after three steps back, the run is not valid UTF-8,
    // and the cut falls at `most`.
    if ((static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u)
        end = most;
    return std::string(text.substr(0, end));
}

std::uint64_t battlefieldHash(std::string_view bytes) {
    replay::Hasher h;
    // The bytes go in as unsigned char, so a byte above 0x7F feeds the same value whether char is
    // signed or not.
    for (unsigned char c : bytes)
        h.add(c);
    return h.value();
}

}  // namespace net
