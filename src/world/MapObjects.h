#pragma once
// Flags the sides capture and artillery zones shells fall from, as a battlefield places them.
#include <cstdint>

#include "world/Images.h"
#include "world/OwningList.h"

namespace battle {
class Army;
}

namespace world {

class Terrain;

struct Flag {
    float x = 0.0f;  // foot of the pole; the image stands on this point
    float y = 0.0f;
    battle::Army* owner = nullptr;  // none: neutral
    Flag* next = nullptr;
    Flag* previous = nullptr;
};

struct ArtilleryZone {
    float x = 0.0f;
    float y = 0.0f;
    float strikeTimer = 0.0f;  // time units until the next shell
    ArtilleryZone* next = nullptr;
    ArtilleryZone* previous = nullptr;
};

class MapObjects {
  public:
    std::int32_t viewWidth = 0;
    std::int32_t viewHeight = 0;
    Image* flagImage = nullptr;  // not owned
    Image* zoneImage = nullptr;  // editor only; not owned

    Flag* firstFlag() const { return flags_.first(); }
    ArtilleryZone* firstZone() const { return zones_.first(); }
    const OwningList<Flag>& flags() const { return flags_; }
    const OwningList<ArtilleryZone>& zones() const { return zones_; }

    Flag* addFlag(float x, float y);
    // The strike timer starts at rand() % 100, one draw from the program's generator.
    ArtilleryZone* addZone(float x, float y);
    void clearFlags() { flags_.clear(); }
    void clearZones() { zones_.clear(); }
    void clear() {
        clearFlags();
        clearZones();
    }
    int flagCount() const { return flags_.count(); }
    int zoneCount() const { return zones_.count(); }
    void removeFlag(Flag* flag) { flags_.remove(flag); }
    void removeZone(ArtilleryZone* zone) { zones_.remove(zone); }

    // The last object whose image, standing on the object's point, holds (x, y) strictly.
    Flag* findFlagAt(float x, float y) const;
    ArtilleryZone* findZoneAt(float x, float y) const;

    // The game's flags: culled against the view, each tinted with its owner's team colour
    // (teamColour(const battle::Army&) -> ARGB), white while neutral.
    template <class TeamColour>
    void drawFlags(int camX, int camY, TeamColour&& teamColour) {
        if (!flagImage)
            return;
        for (Flag& f : flags_) {
            if (static_cast<float>(camX) < f.x + 16 && static_cast<float>(camX + viewWidth) > f.x - 16 &&
                static_cast<float>(camY) < f.y && static_cast<float>(camY + viewHeight) > f.y - 32) {
                drawStanding(*flagImage, f.x, f.y, static_cast<float>(camX), static_cast<float>(camY),
                             f.owner ? teamColour(*f.owner) : 0xFFFFFFFFu);
            }
        }
    }
    // The editor's flags and zones: every one, untinted, without culling. The editor's camera
    // is not rounded to whole pixels here.
    void drawFlags(float camX, float camY);
    void drawZones(float camX, float camY);
    // An image standing on a point, as flags and zones are drawn (also for the editor's
    // highlighted hover and selection).
    static void drawStanding(Image& image, float x, float y, float camX, float camY, std::uint32_t colour);

    // Drops a newly placed object in steps of 2 until it lies in any terrain triangle or
    // reaches y = 0.
    static void settleOnGround(Flag& flag, const Terrain& terrain);
    static void settleOnGround(ArtilleryZone& zone, const Terrain& terrain);

  private:
    OwningList<Flag> flags_;
    OwningList<ArtilleryZone> zones_;
};

}  // namespace world
