/*
 * Converts a point size into a pixel character height for a device font, and draws single lines
 * through that device at whole-pixel positions. create must come before draw; until a font exists,
 * draw does nothing.
 */
#include "render/TextWriter.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace render {

// The product is taken in 64 bits, so no pair of ints overflows it. Half the divisor is added to
// the magnitude before dividing, which rounds half away from zero. Example: mulDiv(12, 96, 72) is
// 1152 / 72 = 16, and mulDiv(-3, 1, 2) rounds -1.5 to -2.
int mulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    std::int64_t magnitude = (product < 0 ? -product : product);
    const std::int64_t divisor = (c < 0 ? -static_cast<std::int64_t>(c) : c);
    magnitude = (magnitude + divisor / 2) / divisor;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t result = negative ? -magnitude : magnitude;
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(result);
}

int truncToPixel(float v) {
    if (std::isnan(v))
        return 0;
    constexpr float kLimit = 2147483648.0f;  // 2^31
    // Values at or beyond 2^31 in either direction are pinned to the int limits instead of
    // converting out of range.
    if (v >= kLimit)
        return std::numeric_limits<int>::max();
    if (v <= -kLimit)
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

void TextWriter::create(const std::string& face, int pointSize, platform::DrawDevice* device) {
    // The old font is dropped first, so a create that fails, or one made without a device, leaves
    // the writer without any font rather than with the previous one.
    release();
    device_ = device;
    if (device_ == nullptr)
        return;
    // A character height, not a cell height: the point size at the screen's dots per inch.
    font_ = device_->createFont(face, mulDiv(pointSize, kDotsPerInch, 72));
}

void TextWriter::draw(float x, float y, std::uint32_t colour, const char* text, bool centred) const {
    if (!font_ || device_ == nullptr || text == nullptr)
        return;
    std::uint32_t flags = platform::kTextNoClip | platform::kTextVCenter;
    if (centred)
        flags |= platform::kTextCenter;
    device_->drawText(*font_, truncToPixel(x), truncToPixel(y), colour, text, flags);
}

}  // namespace render
