/*
 * Keeps overlays in an owning list. Nodes marked deleted stay linked until sweepDeleted or draw
 * frees them. Picking and view culling both use unrotated boxes built from integer half sizes of
 * the slot's image.
 */
#include "world/Overlays.h"

#include <memory>

namespace world {

Overlay* OverlayList::add(float x, float y, int imageSlot, std::uint32_t colour) {
    auto overlay = std::make_unique<Overlay>();
    overlay->x = x;
    overlay->y = y;
    overlay->imageSlot = imageSlot;
    overlay->colour = colour;
    return list_.append(std::move(overlay));
}

void OverlayList::sweepDeleted() {
    Overlay* o = list_.first();
    while (o) {
        // next is read before remove frees the node, so the walk can go on past a removed one.
        Overlay* next = o->next;
        if (o->deleted)
            list_.remove(o);
        o = next;
    }
}

Overlay* OverlayList::findAt(float x, float y) const {
    Overlay* found = nullptr;
    for (Overlay& o : list_) {
        // An overlay has no image when no images are set or its slot lies outside 0..15. Such an
        // overlay is never picked and never drawn.
        const Image* image = imageOf(o);
        if (image && insideCentredBox(x, y, o.x, o.y, image->width(), image->height()))
            found = &o;
    }
    return found;
}

void OverlayList::draw(int camX, int camY) {
    Overlay* o = list_.first();
    while (o) {
        Overlay* next = o->next;
        if (o->deleted) {
            list_.remove(o);
        } else if (Image* image = imageOf(*o)) {
            const int hw = image->width() / 2;
            const int hh = image->height() / 2;
            if (static_cast<float>(camX) < o->x + hw && static_cast<float>(camY) < o->y + hh &&
                static_cast<float>(camX + viewWidth) > o->x - hw &&
                static_cast<float>(camY + viewHeight) > o->y - hh) {
                image->drawRotated(o->x - static_cast<float>(camX), o->y - static_cast<float>(camY),
                                   o->rotation, o->colour);
            }
        }
        o = next;
    }
}

bool insideCentredBox(float px, float py, float cx, float cy, int width, int height) {
    const int hw = width / 2;
    const int hh = height / 2;
    // Example: width 5 gives hw 2, so px must lie strictly between cx - 2 and cx + 2. A width of 1
    // gives hw 0, and then no point passes.
    return cx - hw < px && px < cx + hw && cy - hh < py && py < cy + hh;
}

bool insideStandingBox(float px, float py, float fx, float fy, int width, int height) {
    const int hw = width / 2;
    return fx - hw < px && px < fx + hw && fy - height < py && py < fy;
}

}  // namespace world
