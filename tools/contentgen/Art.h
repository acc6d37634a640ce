// The drawing programs for every image of the data tree.
#pragma once

#include <string>

#include "Output.h"

namespace contentgen {

// Graphics/soldier (Allied, with the shared images) and Graphics/soldier2 (Axis).
void writeSoldierImages(Output& out);
// Single images, effects, explosions and the editor's markers under Graphics/.
void writeGameImages(Output& out);
// Graphics/default, Graphics/jungle, Graphics/snow, Graphics/wasteland, Graphics/town.
void writeThemes(Output& out);
// The desktop icons of the three programs in the usual sizes, icons/hicolor/NxN/apps/*.png; the
// programs take their window icon from the 64 × 64 ones.
void writeIcons(Output& out);
// The menu and skirmish battlefields (.bfd); with a contact directory also a rendering of each.
// Needs the themes written first, for the overlay sizes and the renderings.
bool writeBattlefields(Output& out, const std::string& contactDir);

}  // namespace contentgen
