#pragma once
// Replay files: one battle's input stream on disk (the layout is in docs/replay-format.md).
// A small uncompressed prefix (the recording program's version and the Summary) lets the list of
// replays read many files without decompressing any frames; the rest is one zstd frame. The
// reader holds every file to the bounds in Stream.h and below, so a damaged or hostile file gives
// a clear refusal, never a crash or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "replay/Stream.h"

namespace replay {

// The layout's own number, written after the magic. A reader refuses every other number.
inline constexpr std::uint16_t kFormatVersion = 3;

// The decompressed part (header, frames, jumps, checkpoints). The largest replay within the other
// bounds stays below it; a writer refuses anything larger.
inline constexpr std::size_t kMaxBodyBytes = 192u << 20;

enum class ReadStatus {
    Ok,
    CannotOpen,    // missing, unreadable or not a regular file
    NotAReplay,    // does not start with the replay magic
    OtherVersion,  // another format number, or recorded by another version of the game
    Damaged,       // truncated, corrupted, or inconsistent
    TooLarge,      // the file, or a size or count it declares, is over the reader's bounds
};

struct ReadResult {
    ReadStatus status = ReadStatus::Ok;
    std::string message;  // one line naming the file and the problem; empty when Ok
    bool ok() const { return status == ReadStatus::Ok; }
};

// Why `replay` cannot be written (a text over kMaxTextBytes, counts over the bounds, jumps or
// checkpoints out of frame order, a value the reader would refuse), or "" when it can.
std::string replayProblem(const Replay& replay);

// The file's bytes; "" when replayProblem() names a problem (no file is empty).
std::string encodeReplay(const Replay& replay);

// Encodes and replaces the file at `path` whole (after a crash the old file or the new one is
// there, never a mix). False with a one-line `error` naming the file.
bool writeReplay(const std::string& path, const Replay& replay, std::string& error);

// Decodes a whole file's bytes. A replay recorded by another game version than `thisVersion` is
// refused as OtherVersion. `out` changes only when the result is Ok. `name` starts the message.
ReadResult decodeReplay(std::string_view bytes, const std::string& thisVersion, Replay& out,
                        const std::string& name = "replay");

// Reads and decodes the file at `path` (a regular file only).
ReadResult readReplay(const std::string& path, const std::string& thisVersion, Replay& out);

// Reads only the uncompressed prefix: the recording version and the Summary, whatever the
// version (the caller compares it). A file of another format number is OtherVersion, with
// `recordedVersion` set when the file still names it. `out` changes only when Ok.
ReadResult readSummary(const std::string& path, Summary& out, std::string& recordedVersion);

}  // namespace replay
