#pragma once
// A small picture of the chosen battlefield beside the skirmish panel: the whole width scaled into
// a box, its terrain with textures and grass, the flags in their starting sides' colours and the
// artillery zones, with its width, flags and weather written under it.
//
// A choice is read and turned into vertex lists once, and those and the lines under the picture
// are drawn once into a texture; each frame only shows that texture. (Drawn every frame, the few
// thousand tiny triangles of a large battlefield cost a software renderer as much as the rest of
// the screen.) A device without textures to draw into gets it all every frame. A file already
// read is not read again while its size and modification time stay the same.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DrawDevice.h"
#include "render/Menu.h"
#include "render/Sprite.h"
#include "render/TextWriter.h"

namespace shell {

// The folder the skirmish screen's battlefields come from.
inline constexpr const char* kMapsFolder = "Maps/";
inline constexpr const char* kUnreadablePreviewText = "Cannot read this battlefield";

// The preview's box on screen.
struct PreviewBox {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool operator==(const PreviewBox&) const = default;
};

// A third of the screen's width, 0.35 as high: right of the panel where it fits there, otherwise
// centred under it.
PreviewBox previewBoxBeside(const render::Menu& panel, int screenWidth, int screenHeight);

// A battlefield drawn into a box, as vertex lists in screen pixels.
struct PreviewPicture {
    // Images a run of triangles is drawn with.
    enum Image : int { kTexture0 = 0, kTexture1 = 1, kTexture2 = 2, kGrass = 3, kNone = 4 };
    struct Run {
        int image = kNone;
        std::vector<platform::Vertex> vertices;  // a triangle list
    };
    struct FlagMark {
        float x, y;  // foot of the pole in screen pixels
        std::uint32_t colour;
    };

    bool readable = false;
    PreviewBox box;
    std::string themeDirectory;
    std::uint32_t backgroundColour = 0xFFFFFFFFu;
    float scale = 0.0f;      // screen pixels per world pixel
    std::vector<Run> back;   // fake polygons: behind the flags
    std::vector<Run> front;  // solid and hollow polygons
    std::vector<Run> zones;  // untextured marks
    std::vector<FlagMark> flags;
    std::array<std::string, 3> lines;  // width, flags per side, weather
};

// Builds the picture of a battlefield file's text for `box`. The text is read with the game's own
// reader; the process's rand() generator is left as it was (the reader draws from it for every
// artillery zone). `sizesOfTheme` gives the named theme's three texture sizes and its grass image's
// (0: missing), which the texture coordinates are worked out with, as the battle does.
using TextureSizes = std::array<std::pair<int, int>, 4>;
PreviewPicture buildPreview(
    std::string_view text, const PreviewBox& box,
    const std::function<TextureSizes(const std::string& themeDirectory)>& sizesOfTheme);

class MapPreview {
  public:
    MapPreview() = default;
    MapPreview(const MapPreview&) = delete;
    MapPreview& operator=(const MapPreview&) = delete;

    // Switched off, show() draws nothing and reads nothing (for measurements).
    bool enabled = true;

    // Draws the preview of the file `folder` + `name` into the box: reads and builds it first when
    // the file differs from the last one shown. The flag image is the game's; the text is written
    // with `font`; the frame's texture filter is set again afterwards.
    void show(platform::DrawDevice* device, std::string_view folder, std::string_view name,
              const PreviewBox& box, const render::Sprite& flagImage, const render::TextWriter& font,
              platform::Filter frameFilter);
    // Drops every texture (before the device is reset or goes); they load again when needed.
    void releaseImages();

    // Times a battlefield file was read.
    int fileReads() const { return fileReads_; }
    const PreviewPicture* current() const { return current_; }

  private:
    struct Cached {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type time{};
        std::string text;
        bool opened = false;
        PreviewPicture picture;
    };
    // The theme's three terrain textures and its grass image.
    struct ThemeImages {
        std::array<render::Sprite, 4> images;
        bool loaded = false;
    };

    void choose(platform::DrawDevice* device, const std::string& path, const PreviewBox& box);
    ThemeImages& themeImages(platform::DrawDevice* device, const std::string& directory);
    // The picture drawn into the target texture, once per choice; false where the device has none.
    bool drawIntoTarget(platform::DrawDevice& device, const PreviewPicture& p,
                        const render::Sprite& flagImage, const render::TextWriter& font);
    // The picture and the lines under it, moved by (dx, dy).
    void drawPicture(platform::DrawDevice& device, const PreviewPicture& p, const render::Sprite& flagImage,
                     const render::TextWriter& font, float dx, float dy);
    void drawRuns(platform::DrawDevice& device, const std::vector<PreviewPicture::Run>& runs,
                  const ThemeImages* theme, float dx, float dy);

    std::map<std::string, Cached> files_;
    std::map<std::string, ThemeImages> themes_;
    std::string shownPath_;
    PreviewBox shownBox_;
    const PreviewPicture* current_ = nullptr;
    platform::DrawDevice* imagesDevice_ = nullptr;
    std::unique_ptr<platform::Texture> target_;  // the picture, drawn once per choice
    bool pictureDrawn_ = false;
    std::vector<platform::Vertex> moved_;  // scratch for drawing into the target
    int fileReads_ = 0;
};

}  // namespace shell
