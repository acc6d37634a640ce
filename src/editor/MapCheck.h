#pragma once
// Looks at the map for what makes a battle on it unplayable or surprising in the game. The
// answers are warnings: a map is saved whatever they say.
#include <string>
#include <vector>

#include "editor/EditorMap.h"

namespace editor {

struct MapValues {
    int alliedFlags = 1;
    int axisFlags = 1;
};

// One line per kind of problem, each naming the first place it was found; empty when clean.
std::vector<std::string> checkMap(const EditorMap& map, const MapValues& values, int screenWidth);

}  // namespace editor
