/*
 * Lists the regular files in one directory whose names match a '*' and '?' wildcard, ignoring
 * letter case, and tells when a file was last modified. findFiles splits the pattern at its last
 * slash into a directory and a name pattern. It filters each directory entry with wildcardMatch,
 * keeps only the entries that stat reports as regular files, then sorts the names with
 * lessIgnoringCase.
 */
#include "platform/FileSearch.h"

#include <dirent.h>

#include <sys/stat.h>
#include <algorithm>
#include <cctype>

namespace platform {
namespace {

char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool wildcardMatch(const char* pattern, const char* name) {
    // Iterative '*' matching with one backtrack point.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern && lower(*pattern) == lower(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "a*" matches "a".
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// Names equal apart from case are ordered by plain comparison, so "A.bfd" comes before "a.bfd" and
// the order stays fixed.
bool lessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lower(x) < lower(y); }) ||
           (!std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                          [](char x, char y) { return lower(x) < lower(y); }) &&
            a < b);
}

}  // namespace

std::vector<std::string> findFiles(const std::string& pattern) {
    std::string dir = ".";
    std::string namePattern = pattern;
    if (auto slash = pattern.find_last_of("/\\"); slash != std::string::npos) {
        // A pattern such as "/x.bfd" searches "/" rather than an empty directory name.
        dir = slash == 0 ? "/" : pattern.substr(0, slash);
        namePattern = pattern.substr(slash + 1);
    }
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (!d)
        return names;
    while (dirent* entry = readdir(d)) {
        if (!wildcardMatch(namePattern.c_str(), entry->d_name))
            continue;
        struct stat st {};
        std::string full = dir + "/" + entry->d_name;
        // stat follows links, so a link to a regular file is listed; "." and "..", folders, and
        // entries that cannot be stat'd are skipped.
        if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names.emplace_back(entry->d_name);
    }
    closedir(d);
    std::sort(names.begin(), names.end(), lessIgnoringCase);
    return names;
}

long long modificationTime(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return -1;
    return static_cast<long long>(st.st_mtime);
}

}  // namespace platform
