#pragma once
// The graphics theme of a battlefield: the directory that its terrain textures and overlay images
// come from, and those images. Shared by the game and the editor, with the colour keys of the
// image files.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/DrawDevice.h"
#include "render/Sprite.h"

namespace app {

// Colour keys of the image files: none (opaque), white or black made transparent.
constexpr std::uint32_t kKeyNone = 0;
constexpr std::uint32_t kKeyWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kKeyBlack = 0xFF000000u;

constexpr int kTerrainTextures = 3;
constexpr int kOverlayImages = 16;
// Capacity of the theme directory and of the path built from it, terminator included.
constexpr std::size_t kThemeBufferSize = 256;

class GraphicsTheme {
  public:
    GraphicsTheme();

    // Ties every slot to the device; must precede loadGraphicsTheme.
    void setDevice(platform::DrawDevice* device);

    // Reloads the three terrain textures, then the sixteen overlays, from the current directory,
    // releasing each group first: a file missing from the new theme leaves its slot empty.
    void loadGraphicsTheme();
    // Releases the terrain textures, then the overlays.
    void release();

    // Sets the directory; text beyond 255 characters is cut off. False when it was cut.
    bool setDirectory(std::string_view directory);
    const char* directory() const { return directory_; }

    // The directory with `suffix` appended, in the path buffer (valid until the next call).
    // nullptr, and an empty buffer, when the whole path would not fit in 255 characters: a cut
    // path would name some other file.
    const char* themePath(std::string_view suffix);

    std::array<render::Sprite, kTerrainTextures> textures;
    std::array<render::Sprite, kOverlayImages> overlays;

  private:
    char directory_[kThemeBufferSize];
    char path_[kThemeBufferSize];
};

}  // namespace app
