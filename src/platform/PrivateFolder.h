#pragma once
// Files that must not sit where another user of the machine can foresee their names: a fresh
// folder that only this user can enter, and files created in it that never replace or follow
// anything already there. In a shared temporary folder a guessable name can be taken first by
// someone else, as a link to one of our files that a write would then overwrite.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The folder private files go under: $XDG_RUNTIME_DIR when it names a folder, else $TMPDIR,
// else /tmp.
std::string privateFolderBase();

class PrivateFolder {
  public:
    PrivateFolder() = default;
    ~PrivateFolder() { remove(); }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // Makes a new folder "<base>/<prefix>XXXXXX" (mode 0700, a name nobody could have planted) under
    // `base`; any folder made before is removed first. False, with nothing made, on failure.
    bool create(std::string_view prefix, const std::string& base = privateFolderBase());
    bool exists() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

    // Creates the file `name` (a plain name, no slash) in the folder with `contents`, mode 0600.
    // Never follows a link and never replaces an entry that is already there. The full path goes
    // to `fullPath`. False, with no file left behind, on any failure.
    bool writeNewFile(std::string_view name, std::string_view contents, std::string* fullPath = nullptr);

    // Removes the files written through this object, then the folder (left in place only when
    // something else was put into it). Does nothing when no folder exists.
    void remove();

  private:
    std::string path_;
    std::vector<std::string> files_;
};

}  // namespace platform
