// The drawing programs for every image of the data tree.
#pragma once

#include "Output.h"

namespace contentgen {

// Graphics/soldier (Allied, with the shared images) and Graphics/soldier2 (Axis).
void writeSoldierImages(Output& out);
// Single images, effects, explosions and the editor's markers under Graphics/.
void writeGameImages(Output& out);
// Graphics/default, Graphics/jungle, Graphics/snow, Graphics/wasteland.
void writeThemes(Output& out);

}  // namespace contentgen
