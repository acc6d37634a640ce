#pragma once
// Whether this game can show a battle's graphics theme. A joining player's battlefield (his own
// or one downloaded from the host) names its theme directory, relative to the data folder; the
// name comes from another machine, so it must stay inside the data folder before any file under
// it is opened.
#include <filesystem>
#include <string>
#include <string_view>

namespace net {

// "" when `themeDirectory` is a theme under `dataFolder` (a folder holding at least one of the
// theme's images); otherwise the line to show the player: the theme is missing, or its name
// would leave the data folder (absolute, "..", a backslash, bytes other than printable ASCII, or
// too long for the game's theme paths).
std::string themeProblem(std::string_view themeDirectory, const std::filesystem::path& dataFolder);

}  // namespace net
