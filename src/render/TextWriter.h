#pragma once
// One font of one face and point size that draws a line of text, left-aligned or centred.
// A font belongs to the device it was made on: release it before that device goes.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/DrawDevice.h"

namespace render {

// Screen resolution the point sizes are converted with.
inline constexpr int kDotsPerInch = 96;

// a * b / c rounded half away from zero; -1 when c is 0 or the result does not fit an int,
// as the classic MulDiv answers.
int mulDiv(int a, int b, int c);

// Float screen coordinate to a whole pixel, toward zero; out-of-range values are pinned.
int truncToPixel(float v);

class TextWriter {
  public:
    TextWriter() = default;
    ~TextWriter() { release(); }
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    // Drops a font already held, then creates one of character height
    // mulDiv(pointSize, 96, 72) pixels. A failure leaves the writer without a font, silently.
    void create(const std::string& face, int pointSize, platform::DrawDevice* device);

    // One line anchored at the point (x, y) truncated toward zero, vertically centred on it,
    // starting at x or centred on x. Without a font nothing is drawn.
    void draw(float x, float y, std::uint32_t colour, const char* text, bool centred) const;
    void draw(float x, float y, std::uint32_t colour, const std::string& text, bool centred) const {
        draw(x, y, colour, text.c_str(), centred);
    }

    void release() { font_.reset(); }

    bool hasFont() const { return font_ != nullptr; }
    const platform::Font* font() const { return font_.get(); }
    platform::DrawDevice* device() const { return device_; }

  private:
    std::unique_ptr<platform::Font> font_;
    platform::DrawDevice* device_ = nullptr;
};

}  // namespace render
