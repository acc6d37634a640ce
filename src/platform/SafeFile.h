#pragma once
// Files that come from outside (downloaded maps, themes, music) and files the programs write
// over a user's own work. Reading opens regular files only, so a named pipe or a device can
// never block or flood a reader; writing replaces a file whole or not at all.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// Opens a regular file for reading, without blocking on a FIFO or a device, and refuses
// everything else (directories, pipes, sockets, devices). Returns the descriptor (close-on-exec)
// or -1; `size` receives the file's size when given.
int openRegularFile(const std::string& path, std::uint64_t* size = nullptr);

// The same as a stdio stream ("rb"); nullptr when the file cannot be opened or is not regular.
std::FILE* openRegularStream(const std::string& path, std::uint64_t* size = nullptr);

enum class ReadResult {
    Ok,
    CannotOpen,  // missing, unreadable or not a regular file
    TooLarge,    // larger than the caller's limit: nothing was read
    ReadError,
};

// Reads a whole regular file of at most `maxBytes` bytes. The size is checked before anything is
// read, and a file that grows while it is read fails as TooLarge.
ReadResult readRegularFile(const std::string& path, std::uint64_t maxBytes, std::string& out);

// Replaces the file at `path` with `contents` so that after a crash at any moment the file holds
// either the old or the new contents:
// - the data goes to a temporary file beside the target, is flushed to the disk and only then
//   renamed over the target; the directory is flushed after the rename;
// - a symbolic link is followed, so its target is replaced and the link stays;
// - the replaced file's permission bits (and owner, where allowed) carry over; a new file gets
//   0666 less the umask;
// - a target that exists but is not writable (read-only, or not a regular file) is refused.
// False, with the old file untouched and no temporary file left behind, on any failure.
bool replaceFile(const std::string& path, std::string_view contents);

// Creates a new file at `path` with `contents` and the permission bits `mode` (less the umask).
// Never follows a symbolic link and never replaces anything already at `path`. False, with no
// file left behind, on any failure.
bool createNewFile(const std::string& path, std::string_view contents, unsigned mode = 0600);

// Replaces the symbolic link at `path` itself with a regular file holding `contents`, 0666 less
// the umask, written and flushed beside the link before it is renamed over it. The link's
// target is never opened, so a link into data that must stay as shipped leaves that data
// untouched. False, with the link as it was and no temporary file left behind, when `path` is
// not a symbolic link or on any failure.
bool replaceLinkWithFile(const std::string& path, std::string_view contents);

}  // namespace platform
