/*
 * Decides whether a theme directory name from another machine can be shown: `safe` first rejects
 * names that are empty, too long, absolute, or hold a backslash, a byte other than printable
 * ASCII, or a ".." part. Only then does `holdsAnImage` touch the disk, looking for any one of the
 * theme's images. `themeProblem` returns "" or the line for the player.
 */
#include "net/ThemeCheck.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <system_error>

namespace net {

namespace {

namespace fs = std::filesystem;

// The longest image name the game appends ("/texture0.bmp"), and the 255 characters its theme
// paths may have.
constexpr std::size_t kLongestImageName = 13;
constexpr std::size_t kMaxThemePath = 255;

bool printable(char c) {
    return c > 0x20 && c < 0x7F;
}

// The name as the player may see it: printable ASCII only, and not so long it fills the screen.
std::string shown(std::string_view name) {
    std::string out;
    for (char c : name.substr(0, 60))
        out += printable(c) ? c : '?';
    if (name.size() > 60)
        out += "...";
    return out;
}

bool safe(std::string_view dir) {
    // With 13 characters kept for the image name, the directory may be at most 242 characters
    // long.
    if (dir.empty() || dir.size() + kLongestImageName > kMaxThemePath || dir.front() == '/')
        return false;
    if (!std::all_of(dir.begin(), dir.end(), [](char c) { return printable(c) && c != '\\'; }))
        return false;
    std::size_t start = 0;
    // Using `<=` also checks the last part after the final '/': "a/.." splits into "a" (0..1) and
    // ".." (2..4), and is rejected.
    while (start <= dir.size()) {
        std::size_t end = dir.find('/', start);
        if (end == std::string_view::npos)
            end = dir.size();
        if (dir.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool holdsAnImage(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return false;
    std::array<char, 16> name{};
    // Indices 0..2 try texture0.bmp to texture2.bmp, and 3..18 try ov00.bmp to ov15.bmp.
    for (int i = 0; i < 3 + 16; ++i) {
        if (i < 3)
            std::snprintf(name.data(), name.size(), "texture%d.bmp", i);
        else
            std::snprintf(name.data(), name.size(), "ov%02d.bmp", i - 3);
        if (fs::is_regular_file(folder / name.data(), ec))
            return true;
    }
    return false;
}

}  // namespace

std::string themeProblem(std::string_view themeDirectory, const fs::path& dataFolder) {
    if (!safe(themeDirectory))
        return "This battle's graphics theme \"" + shown(themeDirectory) +
               "\" is not a folder inside the game's data; the battle cannot be shown.";
    // The name has passed `safe`, so it is printable and is shown whole.
    if (!holdsAnImage(dataFolder / fs::path(themeDirectory)))
        return "This battle needs the graphics theme \"" + std::string(themeDirectory) +
               "\", which this game does not have.";
    return "";
}

}  // namespace net
