/*
 * Each draw writes screen positions, and sometimes texture coordinates, into the sprite's
 * four-vertex scratch. placeRect lays out the upright rectangle, and a variant may then scale or
 * rotate each corner about (x, y). submit gives every vertex one colour, binds the texture and
 * sends a two-triangle fan. Draws that change the texture coordinates put the defaults back after
 * submitting, so the next draw always starts from them. Without a device no draw reaches the
 * screen.
 */
#include "render/Sprite.h"

#include <cmath>

namespace render {

// Rotates the corner's offset from the centre with the usual 2D rotation, then adds the centre
// back. Because screen y grows downward, a positive angle turns clockwise. Example: a corner 10
// pixels right of the centre, turned by 90 degrees, lands about 10 pixels below it.
void rotatePoint(SpriteVertex& corner, float cx, float cy, float angle) {
    const float dx = corner.x - cx;
    const float dy = corner.y - cy;
    const float r = static_cast<float>(angle * DEG_TO_RAD);
    const double c = std::cos(static_cast<double>(r));
    const double s = std::sin(static_cast<double>(r));
    corner.x = static_cast<float>(c * dx - s * dy);
    corner.y = static_cast<float>(s * dx + c * dy);
    corner.x += cx;
    corner.y += cy;
}

// Depth and reciprocal w are set here once and no draw rewrites them. The texture coordinates
// start at their defaults, which every draw that changes them restores.
Sprite::Sprite() {
    for (SpriteVertex& v : vertices_) {
        v.z = 0.5f;
        v.rhw = 1.0f;
    }
    setDefaultUv();
}

// The old texture and size are replaced only once the new texture exists, so a failed load, or one
// made without a device, changes nothing.
bool Sprite::load(const std::string& path, std::uint32_t colourKey) {
    if (device_ == nullptr)
        return false;
    std::unique_ptr<platform::Texture> loaded = device_->loadTexture(path, colourKey);
    if (!loaded)
        return false;
    texture_ = std::move(loaded);
    width_ = texture_->width();
    height_ = texture_->height();
    return true;
}

void Sprite::setDefaultUv() const {
    vertices_[0].u = 0.0f, vertices_[0].v = 0.0f;
    vertices_[1].u = 1.0f, vertices_[1].v = 0.0f;
    vertices_[2].u = 1.0f, vertices_[2].v = 1.0f;
    vertices_[3].u = 0.0f, vertices_[3].v = 1.0f;
}

// Swaps left and right for a horizontal mirror; the caller must call setDefaultUv after
// submitting.
void Sprite::setMirroredUv() const {
    vertices_[0].u = 1.0f, vertices_[0].v = 0.0f;
    vertices_[1].u = 0.0f, vertices_[1].v = 0.0f;
    vertices_[2].u = 0.0f, vertices_[2].v = 1.0f;
    vertices_[3].u = 1.0f, vertices_[3].v = 1.0f;
}

// Centred quads use the integer half sizes, so an odd size comes out one pixel short.
void Sprite::placeRect(float x, float y, bool centred) const {
    float left, top, right, bottom;
    if (centred) {
        // Example: a sprite 5 pixels wide, centred at x, gets halfW 2 and spans x-2 to x+2, which
        // is four pixels.
        const int halfW = width_ / 2;
        const int halfH = height_ / 2;
        left = x - halfW;
        right = x + halfW;
        top = y - halfH;
        bottom = y + halfH;
    } else {
        left = x;
        right = x + width_;
        top = y;
        bottom = y + height_;
    }
    vertices_[0].x = left, vertices_[0].y = top;
    vertices_[1].x = right, vertices_[1].y = top;
    vertices_[2].x = right, vertices_[2].y = bottom;
    vertices_[3].x = left, vertices_[3].y = bottom;
}

// Corners 0,1,2 and 0,2,3 make the fan's two triangles; all four carry the same colour.
void Sprite::submit(std::uint32_t colour) const {
    if (device_ == nullptr)
        return;
    for (SpriteVertex& v : vertices_)
        v.colour = colour;
    device_->setTexture(texture_.get());
    device_->draw(platform::Primitive::TriangleFan, 2, vertices_);
}

void Sprite::draw(float x, float y, bool centred, std::uint32_t colour) const {
    placeRect(x, y, centred);
    submit(colour);
}

void Sprite::drawMirrored(float x, float y, bool centred, std::uint32_t colour) const {
    placeRect(x, y, centred);
    setMirroredUv();
    submit(colour);
    setDefaultUv();
}

// Scaling is about (x, y): that point is the centre when centred and the top-left corner
// otherwise. Example: a 32-pixel sprite at x 100, not centred, at scale 2 spans 100 to 164.
void Sprite::drawScaled(float x, float y, bool centred, float scale, std::uint32_t colour) const {
    placeRect(x, y, centred);
    for (SpriteVertex& v : vertices_) {
        v.x = x + (v.x - x) * scale;
        v.y = y + (v.y - y) * scale;
    }
    submit(colour);
}

void Sprite::drawRotated(float x, float y, float angle, std::uint32_t colour) const {
    placeRect(x, y, true);
    for (SpriteVertex& v : vertices_)
        rotatePoint(v, x, y, angle);
    submit(colour);
}

void Sprite::drawRotatedMirrored(float x, float y, float angle, std::uint32_t colour) const {
    placeRect(x, y, true);
    for (SpriteVertex& v : vertices_)
        rotatePoint(v, x, y, angle);
    setMirroredUv();
    submit(colour);
    setDefaultUv();
}

// Each corner is scaled first and then rotated, both about the centre (x, y).
void Sprite::drawRotatedScaled(float x, float y, float angle, float scale, std::uint32_t colour) const {
    placeRect(x, y, true);
    for (SpriteVertex& v : vertices_) {
        v.x = x + (v.x - x) * scale;
        v.y = y + (v.y - y) * scale;
        rotatePoint(v, x, y, angle);
    }
    submit(colour);
}

// Afterwards only the coordinates this call moved off their defaults are written back; corner 0
// and the rest keep the default values.
void Sprite::drawQuad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                      std::uint32_t colour, float uExtent, float vExtent) const {
    vertices_[0].x = x0, vertices_[0].y = y0;
    vertices_[1].x = x1, vertices_[1].y = y1;
    vertices_[2].x = x2, vertices_[2].y = y2;
    vertices_[3].x = x3, vertices_[3].y = y3;
    vertices_[0].u = 0.0f, vertices_[0].v = 0.0f;
    vertices_[1].u = uExtent, vertices_[1].v = 0.0f;
    vertices_[2].u = uExtent, vertices_[2].v = vExtent;
    vertices_[3].u = 0.0f, vertices_[3].v = vExtent;
    submit(colour);
    vertices_[1].u = 1.0f;
    vertices_[2].u = 1.0f;
    vertices_[2].v = 1.0f;
    vertices_[3].v = 1.0f;
}

// The colour and the texture binding are set once for every tile, and the texture coordinates stay
// at their defaults.
void Sprite::drawTiled(float x, float y, int right, int bottom, std::uint32_t colour) const {
    const int w = width_;
    const int h = height_;
    // An empty sprite has no size to step by; tiling it would never end.
    if (w <= 0 || h <= 0 || device_ == nullptr)
        return;
    // The grid keeps its phase as (x, y) moves: the first tile starts at or before the origin.
    // trunc in double so that far-off positions cannot overflow an int.
    float x0 = x - static_cast<float>(std::trunc(static_cast<double>(x) / w) * w) - w;
    float y0 = y - static_cast<float>(std::trunc(static_cast<double>(y) / h) * h) - h;
    // Example with w 32: x 70 gives 70 - 64 - 32 = -26, so columns start at -26, 6, 38 and 70, and
    // one grid line falls on x. x -10 gives -42. These loops move any start that lies right of the
    // screen's edge back by whole tiles until it is at or before it.
    while (x0 > 0)
        x0 -= w;
    while (y0 > 0)
        y0 -= h;
    for (SpriteVertex& v : vertices_)
        v.colour = colour;
    device_->setTexture(texture_.get());
    // Steps by whole tiles until the start passes right or bottom; a tile that begins before the
    // edge is drawn whole.
    for (float cx = x0; cx < right; cx += w) {
        for (float cy = y0; cy < bottom; cy += h) {
            vertices_[0].x = cx, vertices_[0].y = cy;
            vertices_[1].x = cx + w, vertices_[1].y = cy;
            vertices_[2].x = cx + w, vertices_[2].y = cy + h;
            vertices_[3].x = cx, vertices_[3].y = cy + h;
            device_->draw(platform::Primitive::TriangleFan, 2, vertices_);
        }
    }
}

}  // namespace render
