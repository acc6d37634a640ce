#pragma once
// An image in a texture, drawn as a screen-space quad of four pre-transformed vertices.
// The texture belongs to the device it was loaded on: release it before that device goes.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/DrawDevice.h"

namespace render {

using SpriteVertex = platform::Vertex;

// Degrees to radians for sprite rotation: 3.1415 / 180, which the look of rotated sprites keeps.
inline constexpr double DEG_TO_RAD = 0.01745277777777778;

// Turns a vertex about (cx, cy) by `angle` degrees; positive turns clockwise on screen.
void rotatePoint(SpriteVertex& corner, float cx, float cy, float angle);

class Sprite {
  public:
    Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;
    Sprite(Sprite&&) = default;
    Sprite& operator=(Sprite&&) = default;

    void setDevice(platform::DrawDevice* device) { device_ = device; }

    // Loads an image through the device. On failure the sprite keeps what it held before
    // (no new texture, same size). A texture still held is replaced on success.
    bool load(const std::string& path, std::uint32_t colourKey);
    void release() { texture_.reset(); }

    int width() const { return width_; }
    int height() const { return height_; }
    const platform::Texture* texture() const { return texture_.get(); }
    platform::DrawDevice* device() const { return device_; }

    // Positions in screen pixels, angles in degrees, colours ARGB (a tint and an opacity).
    void draw(float x, float y, bool centred, std::uint32_t colour) const;
    void drawMirrored(float x, float y, bool centred, std::uint32_t colour) const;
    void drawScaled(float x, float y, bool centred, float scale, std::uint32_t colour) const;
    void drawRotated(float x, float y, float angle, std::uint32_t colour) const;
    void drawRotatedMirrored(float x, float y, float angle, std::uint32_t colour) const;
    void drawRotatedScaled(float x, float y, float angle, float scale, std::uint32_t colour) const;
    // Corners top-left, top-right, bottom-right, bottom-left; extents above 1 repeat the image
    // in whatever address mode the device has at the time.
    void drawQuad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                  std::uint32_t colour, float uExtent, float vExtent) const;
    // Covers the screen up to (right, bottom) with copies on a grid whose lines pass through (x, y).
    void drawTiled(float x, float y, int right, int bottom, std::uint32_t colour) const;

  private:
    void placeRect(float x, float y, bool centred) const;
    void setMirroredUv() const;
    void setDefaultUv() const;
    void submit(std::uint32_t colour) const;

    // Corner 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left (before any rotation).
    // Scratch for each draw, written in place; drawing leaves the sprite as it was (the
    // texture coordinates are back at their defaults), so draws are const.
    mutable SpriteVertex vertices_[4];
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<platform::Texture> texture_;
    platform::DrawDevice* device_ = nullptr;
};

}  // namespace render
