/*
 * Draws a menu panel with its items and finds the item under a point. Items are owned through
 * unique_ptr and placed relative to the menu's x and y; draw tiles the body image over the panel,
 * then paints each visible item on the current page with its image, outline and label. hitTest
 * stores the item under a point in `hovered`, which draw then paints in hot colours.
 */
#include "render/Menu.h"

#include <algorithm>
#include <cstring>

namespace render {

namespace {

// Outline rectangle as a closed line strip. rhw 0.1 is what the outlines have always carried.
void drawOutline(platform::DrawDevice& device, float left, float top, float right, float bottom,
                 std::uint32_t colour) {
    platform::Vertex strip[5];
    // Five corners, the last repeating the first, give four line segments that close the
    // rectangle.
    const float xs[5] = {left, right, right, left, left};
    const float ys[5] = {top, top, bottom, bottom, top};
    for (int i = 0; i < 5; ++i) {
        strip[i].x = xs[i];
        strip[i].y = ys[i];
        strip[i].z = 0.5f;
        strip[i].rhw = 0.1f;
        strip[i].colour = colour;
    }
    // Unbinds whatever texture the previous quad left, so the lines draw without one.
    device.setTexture(nullptr);
    device.draw(platform::Primitive::LineStrip, 4, strip);
}

// How many times an image repeats over a length; an empty image (size 0) gets no repeats
// instead of an infinite coordinate.
float repeats(float length, int imageSize) {
    // A 200-wide item over a 64-pixel image gives 3.125 repeats.
    return imageSize > 0 ? length / imageSize : 0.0f;
}

}  // namespace

void MenuItem::setLabel(std::string_view text) {
    // Leaves room for the terminator: with a capacity of 8, "Settings!" keeps "Setting".
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(kLabelCapacity - 1));
    std::memcpy(label, text.data(), n);
    label[n] = '\0';
}

MenuItem* Menu::addItem(float ix, float iy, float iw, float ih, int tag, int itemPage, const Sprite* image,
                        const TextWriter* font, std::uint32_t normalColour, std::uint32_t hotColour,
                        std::string_view label) {
    auto item = std::make_unique<MenuItem>();
    item->x = ix;
    item->y = iy;
    item->width = iw;
    item->height = ih;
    item->tag = tag;
    item->page = itemPage;
    item->image = image;
    item->font = font;
    item->normalFill = normalColour;
    // Fill and outline start in the same colour for each state; text starts as opaque white.
    item->normalOutline = normalColour;
    item->hotFill = hotColour;
    item->hotOutline = hotColour;
    item->textColour = 0xFFFFFFFFu;
    item->visible = true;
    item->switchedOn = false;
    item->setLabel(label);
    items_.push_back(std::move(item));
    // The item lives on the heap, so this pointer stays valid as more items are added, until
    // clearItems.
    return items_.back().get();
}

void Menu::clearItems() {
    // Reset first, since hovered would otherwise point at an item about to be freed.
    hovered = nullptr;
    items_.clear();
}

void Menu::draw() {
    if (!visible)
        return;
    platform::DrawDevice* bodyDevice = bodyImage ? bodyImage->device() : nullptr;
    if (bodyImage != nullptr) {
        // Mirrored repeats hide the seams of the stone. The mode is left set on purpose: every
        // later draw of the program, the terrain included, has always sampled this way.
        if (bodyDevice != nullptr) {
            bodyDevice->setAddressMode(platform::AddressMode::Mirror, platform::AddressMode::Mirror);
        }
        bodyImage->drawQuad(x, y, x + width, y, x + width, y + height, x, y + height, bodyColour,
                            repeats(width, bodyImage->width()), repeats(height, bodyImage->height()));
        // The body outline needs a non-zero colour and a device from the body image.
        if (outlineColour != 0 && bodyDevice != nullptr) {
            drawOutline(*bodyDevice, x, y, x + width, y + height, outlineColour);
        }
    }
    for (const auto& owned : items_) {
        MenuItem& item = *owned;
        if (!item.visible || !onCurrentPage(item))
            continue;
        // A switched-on item stays hot without the pointer over it.
        const bool hot = &item == hovered || item.switchedOn;
        const std::uint32_t fill = hot ? item.hotFill : item.normalFill;
        const std::uint32_t outline = hot ? item.hotOutline : item.normalOutline;
        const float left = x + item.x;
        const float top = y + item.y;
        const float right = left + item.width;
        const float bottom = top + item.height;
        if (item.image != nullptr) {
            item.image->drawQuad(left, top, right, top, right, bottom, left, bottom, fill,
                                 repeats(item.width, item.image->width()),
                                 repeats(item.height, item.image->height()));
            // Items without an image get neither quad nor outline.
            if (item.image->device() != nullptr) {
                drawOutline(*item.image->device(), left, top, right, bottom, outline);
            }
        }
        if (item.font != nullptr) {
            // The label is placed at the item's centre point.
            item.font->draw(left + item.width / 2, top + item.height / 2, item.textColour, item.label, true);
        }
    }
}

MenuItem* Menu::hitTest(float px, float py) {
    if (!visible)
        return nullptr;
    // Reset before the scan so a miss clears the old hover; a hidden menu returns early and keeps
    // it.
    hovered = nullptr;
    for (const auto& owned : items_) {
        MenuItem& item = *owned;
        if (!item.visible || !onCurrentPage(item))
            continue;
        const float left = x + item.x;
        const float top = y + item.y;
        // Strict bounds: a point on an edge misses. Overlapping items resolve to the last one in
        // the list, which draw also paints last.
        if (left < px && px < left + item.width && top < py && py < top + item.height)
            hovered = &item;
    }
    return hovered;
}

bool Menu::contains(float px, float py) const {
    // Edges do not count, matching hitTest.
    return visible && x < px && px < x + width && y < py && py < y + height;
}

}  // namespace render
