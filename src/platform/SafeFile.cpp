#include "platform/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>

namespace platform {

namespace {

// Links followed before giving up, as the kernel's own limit for path resolution.
constexpr int kMaxLinkHops = 40;

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a save should replace: `path` itself, or the end of its chain of symbolic links.
// False for a loop or an unreadable link.
bool resolveLinks(std::string path, std::string& out) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = path;
            return true;
        }
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size())
            return false;
        target.resize(static_cast<std::size_t>(n));
        path = target.front() == '/' ? target : directoryOf(path) + "/" + target;
    }
    return false;
}

bool writeAll(int fd, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A short name (well inside any file system's name limit, whatever the target's name) that no
// other save of this or another process picks at the same moment.
std::string temporaryName(const std::string& directory, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    const auto tick =
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char name[64];
    std::snprintf(name, sizeof name, "/.velmora-%x-%x-%llx", static_cast<unsigned>(::getpid()),
                  counter.fetch_add(1) + attempt, tick & 0xFFFFFFull);
    return directory + name;
}

// A new temporary file in `directory` under a name no other save picks (its path in
// `temporary`): the descriptor, or -1. O_EXCL never opens an entry that is already there, a
// planted link included.
int createTemporary(const std::string& directory, std::string& temporary) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryName(directory, attempt);
        const int fd =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

}  // namespace

int openRegularFile(const std::string& path, std::uint64_t* size) {
    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (size)
        *size = static_cast<std::uint64_t>(st.st_size);
    return fd;
}

std::FILE* openRegularStream(const std::string& path, std::uint64_t* size) {
    const int fd = openRegularFile(path, size);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file)
        ::close(fd);
    return file;
}

ReadResult readRegularFile(const std::string& path, std::uint64_t maxBytes, std::string& out) {
    std::uint64_t size = 0;
    const int fd = openRegularFile(path, &size);
    if (fd < 0)
        return ReadResult::CannotOpen;
    if (size > maxBytes) {
        ::close(fd);
        return ReadResult::TooLarge;
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(size));
    char buffer[65536];
    ReadResult result = ReadResult::Ok;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result = ReadResult::ReadError;
            break;
        }
        if (n == 0)
            break;
        if (text.size() + static_cast<std::size_t>(n) > maxBytes) {
            result = ReadResult::TooLarge;  // it grew after the size was taken
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (result == ReadResult::Ok)
        out = std::move(text);
    return result;
}

bool replaceFile(const std::string& path, std::string_view contents) {
    std::string target;
    if (path.empty() || !resolveLinks(path, target))
        return false;

    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing) {
        // The rename would replace a read-only file (or a directory entry of another kind) that an
        // ordinary write could not; refuse it as the write would be refused. Root passes access(),
        // so a file without any write bit counts as read-only too.
        if (!S_ISREG(old.st_mode) || (old.st_mode & 0222) == 0 ||
            ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            return false;
        }
    } else if (errno != ENOENT) {
        return false;
    }

    // The temporary file sits beside the target so that the rename stays within one file system.
    const std::string directory = directoryOf(target);
    std::string temporary;
    const int fd = createTemporary(directory, temporary);
    if (fd < 0)
        return false;

    bool ok = writeAll(fd, contents);
    if (ok && replacing) {
        // Owner first: a change of owner may clear mode bits that the chmod then sets again. Only a
        // privileged process can give the file away; anyone else keeps their own ownership.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
            (void)::fchown(fd, old.st_uid, old.st_gid);
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the directory. The new file is in place whatever
    // this gives; some file systems cannot flush a directory at all.
    const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool replaceLinkWithFile(const std::string& path, std::string_view contents) {
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return false;
    // Beside the link, not beside its target: the rename replaces the link's own entry.
    const std::string directory = directoryOf(path);
    std::string temporary;
    const int fd = createTemporary(directory, temporary);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, contents);
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool createNewFile(const std::string& path, std::string_view contents, unsigned mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                          static_cast<mode_t>(mode & 07777));
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, contents);
    ok = (::close(fd) == 0) && ok;
    if (!ok)
        ::unlink(path.c_str());
    return ok;
}

}  // namespace platform
