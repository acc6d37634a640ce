#include "app/DataFolder.h"

#include <cstdlib>
#include <system_error>

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMapsFolder = "Maps";

bool absolutePath(const char* value) {
    return value != nullptr && value[0] == '/';
}

std::string failure(const std::string& what, const fs::path& path, const std::error_code& ec) {
    return "cannot " + what + " " + path.string() + ": " + ec.message();
}

// `link` points at `target` afterwards, unless a file or folder that is not a link sits there.
bool placeLink(const fs::path& target, const fs::path& link, std::string& error) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(link, ec);
    if (fs::is_symlink(status)) {
        if (fs::read_symlink(link, ec) == target && !ec)
            return true;
        fs::remove(link, ec);
    } else if (fs::exists(status)) {
        return true;  // the user's own file
    }
    fs::create_symlink(target, link, ec);
    // Another program starting at the same moment may have made it first.
    if (ec && !(ec == std::errc::file_exists && fs::is_symlink(fs::symlink_status(link)))) {
        error = failure("make the link", link, ec);
        return false;
    }
    return true;
}

// Drops the links in `folder` whose target is gone (a file the new data no longer ships).
void dropDanglingLinks(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code check;
        if (it->is_symlink(check) && !fs::exists(it->path(), check) && !check)
            fs::remove(it->path(), check);
    }
}

// A real folder at `path`; a link found there (older layouts, a user's link) is replaced.
bool ensureFolder(const fs::path& path, std::string& error) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec)))
        fs::remove(path, ec);
    fs::create_directories(path, ec);
    if (ec || !fs::is_directory(path)) {
        error = failure("make the folder", path, ec ? ec : std::make_error_code(std::errc::not_a_directory));
        return false;
    }
    return true;
}

bool linkEntries(const fs::path& data, const fs::path& user, bool topLevel, std::string& error) {
    std::error_code ec;
    for (fs::directory_iterator it(data, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path name = it->path().filename();
        std::error_code check;
        if (topLevel && name == "config.cfg")
            continue;
        if (topLevel && name == kMapsFolder && it->is_directory(check)) {
            if (!ensureFolder(user / name, error) || !linkEntries(it->path(), user / name, false, error))
                return false;
            continue;
        }
        if (!placeLink(it->path(), user / name, error))
            return false;
    }
    if (ec) {
        error = failure("read", data, ec);
        return false;
    }
    return true;
}

}  // namespace

bool holdsGameData(const fs::path& dir) {
    std::error_code ec;
    return fs::is_directory(dir / "Graphics", ec) && fs::is_directory(dir / kMapsFolder, ec);
}

fs::path installedDataDir(const fs::path& executable) {
    return (executable.parent_path().parent_path() / "share" / "velmora").lexically_normal();
}

fs::path userFolderPath(const char* xdgDataHome, const char* home) {
    // A relative XDG_DATA_HOME is not to be used, as desktops treat it: fall back to HOME.
    if (absolutePath(xdgDataHome))
        return fs::path(xdgDataHome) / "velmora";
    if (absolutePath(home))
        return fs::path(home) / ".local" / "share" / "velmora";
    return {};
}

bool refreshUserFolder(const fs::path& data, const fs::path& user, std::string& error) {
    // Installed with the prefix ~/.local, the data already lies in the per-user folder.
    std::error_code ec;
    if (fs::equivalent(data, user, ec))
        return true;
    if (!ensureFolder(user, error) || !linkEntries(data, user, true, error))
        return false;
    dropDanglingLinks(user);
    dropDanglingLinks(user / kMapsFolder);
    return true;
}

std::optional<fs::path> chooseWorkingFolder(const fs::path& current, const fs::path& executable,
                                            const char* xdgDataHome, const char* home) {
    if (executable.empty() || !holdsGameData(installedDataDir(executable)))
        return std::nullopt;  // not an installed program: it runs where it was started, as ever
    const fs::path user = userFolderPath(xdgDataHome, home);
    if (user.empty())
        return std::nullopt;
    std::error_code ec;
    if (holdsGameData(current) && !fs::equivalent(current, user, ec))
        return std::nullopt;
    return user;
}

fs::path currentExecutable() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self;
}

bool enterWorkingFolder(std::string& error) {
    std::error_code ec;
    const fs::path current = fs::current_path(ec);
    const fs::path executable = currentExecutable();
    const auto folder =
        chooseWorkingFolder(current, executable, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (!folder)
        return true;
    if (!refreshUserFolder(installedDataDir(executable), *folder, error))
        return false;
    fs::current_path(*folder, ec);
    if (ec) {
        error = failure("enter", *folder, ec);
        return false;
    }
    return true;
}

}  // namespace app
