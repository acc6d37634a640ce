#pragma once
// File search by wildcard pattern ('*' and '?') within one directory.
#include <string>
#include <vector>

namespace platform {

// Names (without directory) of the regular files matching `pattern`, e.g. "Maps/*.bfd".
// The match ignores letter case; names come sorted case-insensitively, which is the
// stable order the listings show. An unreadable directory gives an empty list.
std::vector<std::string> findFiles(const std::string& pattern);

// When the file at `path` (a link followed) was last modified, in seconds since 1970; -1 when
// it cannot be told.
long long modificationTime(const std::string& path);

}  // namespace platform
