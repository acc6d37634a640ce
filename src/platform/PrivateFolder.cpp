/*
 * Makes a fresh mode-0700 folder under a base taken from the environment, writes new files into it
 * through createNewFile, and records each one. remove() unlinks the recorded files and then the
 * folder, and both create() and the destructor call it, so an object holds at most one folder at a
 * time.
 */
#include "platform/PrivateFolder.h"

#include "platform/SafeFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

namespace {

bool isFolder(const char* path) {
    struct stat st {};
    // Only an absolute path to an existing directory counts; a null or relative value is passed
    // over.
    return path && *path == '/' && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string privateFolderBase() {
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(variable);
        if (isFolder(value))
            return value;
    }
    return "/tmp";
}

bool PrivateFolder::create(std::string_view prefix, const std::string& base) {
    remove();
    // A slash in the prefix would place the folder somewhere other than directly in base.
    if (prefix.find('/') != std::string_view::npos)
        return false;
    std::string pattern = base;
    // Both "/tmp" and "/tmp/" give "/tmp/<prefix>XXXXXX".
    if (pattern.empty() || pattern.back() != '/')
        pattern += '/';
    pattern.append(prefix);
    pattern += "XXXXXX";
    // mkdtemp picks an unused random name and makes the folder with mode 0700 in one step.
    if (!::mkdtemp(pattern.data()))
        return false;
    path_ = pattern;
    return true;
}

bool PrivateFolder::writeNewFile(std::string_view name, std::string_view contents, std::string* fullPath) {
    // Refusing slashes, "." and ".." keeps the new file directly inside the folder.
    if (path_.empty() || name.empty() || name == "." || name == ".." ||
        name.find('/') != std::string_view::npos)
        return false;
    const std::string file = path_ + "/" + std::string(name);
    if (!createNewFile(file, contents, 0600))
        return false;
    // A file is recorded only after it was created, so remove() unlinks just what this object
    // made.
    files_.push_back(file);
    if (fullPath)
        *fullPath = file;
    return true;
}

void PrivateFolder::remove() {
    for (const std::string& file : files_)
        ::unlink(file.c_str());
    files_.clear();
    // rmdir fails, leaving the folder, while other entries remain in it.
    if (!path_.empty())
        ::rmdir(path_.c_str());
    path_.clear();
}

}  // namespace platform
