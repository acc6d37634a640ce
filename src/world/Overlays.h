#pragma once
// Decorative pictures placed in the world, in two lists (behind the terrain, in front of the
// soldiers). They take part in no battle query.
#include <cstdint>

#include "world/Images.h"
#include "world/OwningList.h"

namespace world {

struct Overlay {
    float x = 0.0f;  // centre of the image
    float y = 0.0f;
    float rotation = 0.0f;  // degrees, clockwise on screen
    int imageSlot = 0;      // overlay image slot 0..15 of the theme
    std::uint32_t colour = 0xFFFFFFFFu;
    Overlay* next = nullptr;
    Overlay* previous = nullptr;
    bool deleted = false;  // removed by the next draw of its list
};

class OverlayList {
  public:
    std::int32_t viewWidth = 0;
    std::int32_t viewHeight = 0;

    // The theme's sixteen overlay images; not owned.
    void setImages(Image* overlays) { images_ = overlays; }

    Overlay* first() const { return list_.first(); }
    Overlay* last() const { return list_.last(); }
    const OwningList<Overlay>& nodes() const { return list_; }

    Overlay* add(float x, float y, int imageSlot, std::uint32_t colour);
    void clear() { list_.clear(); }
    int count() const { return list_.count(); }  // deleted nodes included until the next draw

    // Unlinks and frees every node marked deleted (the first step of a draw).
    void sweepDeleted();

    // The last overlay whose unrotated image box holds the point strictly (editor picking).
    Overlay* findAt(float x, float y) const;

    // One walk: deleted nodes are freed, the others drawn rotated about their centre when their
    // unrotated box overlaps the view.
    void draw(int camX, int camY);

  private:
    Image* imageOf(const Overlay& o) const {
        return images_ && o.imageSlot >= 0 && o.imageSlot < kOverlayImageSlots ? &images_[o.imageSlot]
                                                                               : nullptr;
    }

    OwningList<Overlay> list_;
    Image* images_ = nullptr;
};

// Integer half sizes give the strict pick and cull boxes of overlays and map objects.
bool insideCentredBox(float px, float py, float cx, float cy, int width, int height);
// The box of an image standing on its point (x, y): width centred on x, height above y.
bool insideStandingBox(float px, float py, float fx, float fy, int width, int height);

}  // namespace world
