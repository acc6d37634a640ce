#include "app/GraphicsTheme.h"

#include <cstdio>
#include <cstring>

namespace app {

namespace {

constexpr const char* kDefaultTheme = "Graphics/default";

// Copies at most kThemeBufferSize - 1 characters and always terminates. True when all fitted.
bool copyBounded(char (&buffer)[kThemeBufferSize], std::string_view text) {
    const std::size_t n = text.size() < kThemeBufferSize ? text.size() : kThemeBufferSize - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n == text.size();
}

// A file the theme lacks leaves an empty slot: no texture and no size, so the terrain and the
// overlays that name it draw nothing, instead of an untextured box at the previous theme's size.
void loadThemeSlot(render::Sprite& slot, const char* path, std::uint32_t key) {
    if (path && slot.load(path, key))
        return;
    platform::DrawDevice* device = slot.device();
    slot = render::Sprite();
    slot.setDevice(device);
}

}  // namespace

GraphicsTheme::GraphicsTheme() {
    copyBounded(directory_, kDefaultTheme);
    path_[0] = '\0';
}

void GraphicsTheme::setDevice(platform::DrawDevice* device) {
    for (render::Sprite& s : textures)
        s.setDevice(device);
    for (render::Sprite& s : overlays)
        s.setDevice(device);
}

bool GraphicsTheme::setDirectory(std::string_view directory) {
    return copyBounded(directory_, directory);
}

const char* GraphicsTheme::themePath(std::string_view suffix) {
    const std::size_t dirLength = std::strlen(directory_);
    if (dirLength + suffix.size() >= kThemeBufferSize) {
        path_[0] = '\0';
        return nullptr;
    }
    std::memcpy(path_, directory_, dirLength);
    std::memcpy(path_ + dirLength, suffix.data(), suffix.size());
    path_[dirLength + suffix.size()] = '\0';
    return path_;
}

void GraphicsTheme::loadGraphicsTheme() {
    char suffix[16];
    for (render::Sprite& s : textures)
        s.release();
    for (int i = 0; i < kTerrainTextures; ++i) {
        std::snprintf(suffix, sizeof suffix, "/texture%d.bmp", i);
        loadThemeSlot(textures[i], themePath(suffix), kKeyNone);
    }
    for (render::Sprite& s : overlays)
        s.release();
    for (int i = 0; i < kOverlayImages; ++i) {
        std::snprintf(suffix, sizeof suffix, "/ov%02d.bmp", i);
        loadThemeSlot(overlays[i], themePath(suffix), kKeyWhite);
    }
}

void GraphicsTheme::release() {
    for (render::Sprite& s : textures)
        s.release();
    for (render::Sprite& s : overlays)
        s.release();
}

}  // namespace app
