// The title-screen and skirmish battlefields, built from a ground profile and written with the
// game's own battlefield writer, plus a rendering of each for the contact sheets.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Art.h"
#include "Rng.h"
#include "world/BattlefieldFile.h"
#include "world/MapObjects.h"
#include "world/Overlays.h"
#include "world/Terrain.h"

#include <stb/stb_image_write.h>

namespace contentgen {
namespace {

// One full turn in radians, 2π, so x / period * kTau completes one wave every period pixels.
constexpr float kTau = 6.2831853f;

// What each theme's overlay slots show, by the part they play on a battlefield.
struct ThemeRoles {
    // The theme's directory. The overlay images ovNN.bmp and the textures are read from it, and it
    // is also written into the saved battlefield's settings.
    std::string dir;
    // The background colour saved with the battlefield unless the plan gives its own; renderings
    // multiply the sky by it channel by channel.
    std::uint32_t sky;
    std::vector<int> backdrop;  // tall scenery behind the fighting
    std::vector<int> props;     // small things on the ground
    std::vector<int> front;     // low plants drawn in front of the soldiers
    // The overlay slot of the wire placed across the middle of the field.
    int wire;
    Colour haze;  // tint of the distant hills
};

// Slot 0 takes no role in any theme: the renderer reads ov00 as the grass fringe along the
// ground's top edge.
const ThemeRoles kDefault{"Graphics/default",        0xFFD8E6F4, {1, 2, 7, 8, 13},
                          {4, 9, 10, 11, 12, 15, 5}, {3, 14},    6,
                          rgb(150, 168, 186)};
const ThemeRoles kJungle{"Graphics/jungle", 0xFFC8E8D0, {1, 2, 4, 9, 10},  {6, 11, 12, 13, 15, 7},
                         {3, 5, 14},        8,          rgb(120, 160, 130)};
const ThemeRoles kSnow{"Graphics/snow",   0xFFE4E8F0, {1, 2, 3, 8, 9}, {5, 10, 11, 12, 13, 14, 15, 6}, {4}, 7,
                       rgb(176, 188, 206)};
const ThemeRoles kTown{"Graphics/town",   0xFFD0DCEC, {1, 2, 3, 4, 13}, {5, 8, 9, 10, 11, 12, 15, 7}, {14}, 6,
                       rgb(156, 160, 172)};
const ThemeRoles kWaste{
    "Graphics/wasteland", 0xFFE8D0B0, {1, 2, 7, 8, 13}, {4, 9, 10, 11, 12, 14, 15, 5}, {3}, 6,
    rgb(170, 150, 130)};

// One battlefield to build. Its fields follow the order of the table in writeBattlefields, so
// entries there that stop early leave feature, rise, night and sky at their defaults.
struct MapPlan {
    std::string file;
    const ThemeRoles* theme;
    int width;
    // flags is the total number of flags. The first `allied` of them start Allied and the last
    // `axis` start Axis, both in the saved settings and in the rendering's tints.
    int flags, allied, axis;
    int weather;  // 0 none, 1 rain, 2 snow
    int zones;
    int trenches, craters, covers, hills;
    float relief;  // height of the rolling ground
    // Seeds this plan's Rng, the only source of randomness the builder uses, so a plan rebuilt
    // with the same seed gives the same battlefield.
    std::uint64_t seed;
    // What gives a battlefield its character beyond the rolling ground; the older battlefields
    // have none of these, so their files stay as they were.
    enum class Feature { None, River, Town, Hill, Pass } feature = Feature::None;
    float rise = 0;         // Hill: how much higher the Axis end stands than the Allied one
    bool night = false;     // darker ground under a dark sky
    std::uint32_t sky = 0;  // sky tint in place of the theme's, when set
};

struct Point {
    float x, y;
};

// Half-width of the flat step each flag stands on. Houses and overhangs also keep this far, plus a
// margin, from every flag.
constexpr float kFlagClear = 165.0f;

// Builds one plan's terrain, overlay lists and objects in memory. build() must run before save()
// or render(), and only once, because its steps append to surface_, flagX_, built_ and the
// terrain.
class Battlefield {
  public:
    // The order of draws from rng_ across the build steps fixes the battlefield, so reordering the
    // steps or adding a draw changes every feature built after it.
    Battlefield(const MapPlan& plan, const Output& out) : plan_(plan), out_(out), rng_(plan.seed) {}

    // profile fills surface_ and flagX_, which every later step reads. river and houses use the
    // stretches profile put in built_. overhangs adds its own stretches before cover and scenery,
    // which keep clear of them all.
    void build() {
        profile();
        ground();
        distantHills();
        if (plan_.feature == MapPlan::Feature::River) {
            river();
        } else if (plan_.feature == MapPlan::Feature::Town) {
            houses();
        } else if (plan_.feature == MapPlan::Feature::Pass) {
            overhangs();
        }
        cover();
        scenery();
        objects();
    }
    // The highest point of the terrain (least y, since y grows downward), never greater than 0
    // because it starts there. It frames the overview rendering.
    float top() const {
        float y = 0;
        for (const world::TerrainVertex* v = terrain_.firstVertex(); v != nullptr; v = v->next) {
            y = std::min(y, v->y);
        }
        return y;
    }
    // The plan's sky replaces the theme's only when it is non-zero. The terrain and both overlay
    // lists go through the game's own battlefield writer.
    bool save(const std::string& path) const {
        world::BattlefieldSettings settings;
        settings.backgroundColour = plan_.sky != 0 ? plan_.sky : plan_.theme->sky;
        settings.alliedFlags = plan_.allied;
        settings.axisFlags = plan_.axis;
        settings.weatherType = plan_.weather;
        settings.themeDirectory = plan_.theme->dir;
        return world::saveBattlefield(path, terrain_, back_, front_, objects_, settings);
    }
    Image render(float scale, float left, float top, int width, int height) const;

  private:
    // Held by reference, so the plan must outlive the Battlefield, as the plans vector does in
    // writeBattlefields.
    const MapPlan& plan_;
    // Holds the images already generated; overlay sizes and renderings are read from it.
    const Output& out_;
    Rng rng_;
    // The ground line as points in increasing x, with y negative above the bottom at 0. profile
    // reshapes it and every later step samples it through surfaceAt.
    std::vector<Point> surface_;
    std::vector<float> flagX_;
    // Stretches of ground kept free of scenery and cover: the river bed, the houses.
    std::vector<std::pair<float, float>> built_;
    // Receives every vertex and triangle the steps add, including the water, walls, houses, hills
    // and cover.
    world::Terrain terrain_;
    world::OverlayList back_, front_;
    world::MapObjects objects_;

    // Interpolates linearly on the first segment whose right end reaches x. An x left of the first
    // point clamps to that point's height, and an x past the last point gets the last height. For
    // example, points (0, -300) and (40, -260) give -280 at x = 20.
    float surfaceAt(float x) const {
        for (std::size_t k = 0; k + 1 < surface_.size(); ++k) {
            if (x <= surface_[k + 1].x) {
                const float t = (x - surface_[k].x) / std::max(0.001f, surface_[k + 1].x - surface_[k].x);
                return surface_[k].y + (surface_[k + 1].y - surface_[k].y) * std::clamp(t, 0.0f, 1.0f);
            }
        }
        return surface_.back().y;
    }
    // A flag counts as near only when strictly closer than margin.
    bool nearFlag(float x, float margin) const {
        return std::any_of(flagX_.begin(), flagX_.end(), [&](float f) { return std::abs(f - x) < margin; });
    }
    // The size of the theme's overlay image as already generated, so themes must be written first.
    // A missing image counts as 32 × 32.
    std::pair<int, int> overlaySize(int slot) const {
        char name[16];
        std::snprintf(name, sizeof name, "/ov%02d.bmp", slot);
        const Image* img = out_.image(plan_.theme->dir + name);
        return img != nullptr ? std::pair{img->width, img->height} : std::pair{32, 32};
    }

    // Rolling ground with flat home ends, plateaus at the flags, trenches and craters between.
    void profile() {
        const float w = float(plan_.width);
        const float p1 = rng_.range(0, 6.28f), p2 = rng_.range(0, 6.28f), p3 = rng_.range(0, 6.28f);
        // Sums three sine waves with periods of 1900, 700 and 260 px and weights 0.55, 0.3 and
        // 0.15. The result stays within relief px of 260 px up, and a steady climb of rise px is
        // added across the width. The sum is negated because up is negative y. For example, relief
        // 120, roll 0.5 and no rise give y = -320.
        auto height = [&](float x) {
            const float roll = std::sin(x / 1900.0f * kTau + p1) * 0.55f +
                               std::sin(x / 700.0f * kTau + p2) * 0.3f +
                               std::sin(x / 260.0f * kTau + p3) * 0.15f;
            return -(260.0f + plan_.relief * roll + plan_.rise * x / w);
        };
        // Flag k sits at the centre of the k-th of `flags` equal slices, moved by up to 4% of a
        // slice. With width 3000 and 3 flags, the middle flag lands within 40 px of 1500.
        for (int k = 0; k < plan_.flags; ++k) {
            const float t = (float(k) + 0.5f) / float(plan_.flags);
            flagX_.push_back(std::round(w * (t + rng_.range(-0.04f, 0.04f) / float(plan_.flags))));
        }
        // The ground is sampled every 40 px, plus one point at exactly the right end, so the line
        // spans the whole width.
        for (float x = 0; x < w; x += 40.0f) {
            surface_.push_back({x, height(x)});
        }
        surface_.push_back({w, height(w)});
        // Plateaus where the flags stand, and level ground at both home ends.
        auto level = [&](float centre, float half, float y) {
            for (Point& p : surface_) {
                const float d = std::abs(p.x - centre);
                if (d <= half) {
                    p.y = y;
                } else if (d < half + 80) {
                    const float t = (d - half) / 80.0f;
                    p.y = y + (p.y - y) * t * t * (3 - 2 * t);
                }
            }
        };
        for (float f : flagX_) {
            // Each plateau is set at the rolling height at the flag's own x, rounded to a whole
            // pixel.
            level(f, kFlagClear, std::round(height(f)));
        }
        level(0, 160.0f, std::round(height(0)));
        level(w, 160.0f, std::round(height(w)));
        // Trenches and craters in the open ground between flags.
        auto carve = [&](float centre, float half, const std::vector<Point>& shape) {
            std::vector<Point> kept;
            const float y0 = surfaceAt(centre);
            bool inserted = false;
            for (const Point& p : surface_) {
                if (std::abs(p.x - centre) <= half) {
                    if (!inserted) {
                        for (const Point& s : shape) {
                            kept.push_back({centre + s.x, y0 + s.y});
                        }
                        inserted = true;
                    }
                    continue;
                }
                kept.push_back(p);
            }
            surface_ = kept;
        };
        for (int k = 0; k < plan_.trenches + plan_.craters; ++k) {
            float x = 0;
            // Tries up to 50 spots at least 190 px from every flag and 380 px from either end. If
            // none is found, this trench or crater is skipped, but it still counts toward the
            // total.
            for (int tries = 0; tries < 50; ++tries) {
                x = std::round(rng_.range(380.0f, w - 380.0f));
                if (!nearFlag(x, 190.0f)) {
                    break;
                }
            }
            if (nearFlag(x, 190.0f)) {
                continue;
            }
            // The first `trenches` picks become trenches and the rest become craters.
            if (k < plan_.trenches) {
                // A trench 40 px deep, with a 52 px floor and steep walls between lips at ±44 px.
                carve(x, 44.0f, {{-44, 0}, {-34, 4}, {-26, 40}, {26, 40}, {34, 4}, {44, 0}});
            } else {
                // Eleven points 12 px apart form a parabola 30 px deep at the centre, with both
                // rims 4 px above the ground.
                std::vector<Point> bowl;
                for (int s = -5; s <= 5; ++s) {
                    const float t = float(s) / 5.0f;
                    bowl.push_back({float(s) * 12.0f, (std::abs(s) == 5 ? -4.0f : 30.0f * (1 - t * t))});
                }
                carve(x, 60.0f, bowl);
            }
        }
        if (plan_.feature == MapPlan::Feature::River) {
            // One wide channel halfway between the sides, with gentle banks to wade down.
            const float centre = std::round(w / 2), y0 = surfaceAt(centre);
            // The ground is levelled 420 px either side first, so the 600 px channel cuts flat
            // ground. The bed is 110 px deep in the middle, nearly flat there and steepest near
            // the banks.
            level(centre, 420.0f, y0);
            std::vector<Point> bed;
            for (int s = -12; s <= 12; ++s) {
                const float t = float(s) / 12.0f;
                bed.push_back({float(s) * 25.0f, std::round(110.0f * (1 - std::pow(std::abs(t), 3.0f)))});
            }
            carve(centre, 300.0f, bed);
            // The channel is recorded as built ground, for river() to fill and for cover and
            // scenery to avoid.
            built_.push_back({centre - 300.0f, centre + 300.0f});
        } else if (plan_.feature == MapPlan::Feature::Town) {
            // Level ground for a house between each pair of neighbouring flags.
            std::vector<float> stops = {0.0f};
            stops.insert(stops.end(), flagX_.begin(), flagX_.end());
            stops.push_back(w);
            for (std::size_t g = 0; g + 1 < stops.size(); ++g) {
                const float gap = stops[g + 1] - stops[g];
                // Gaps run from each end or flag to the next. A house fits only where min(170,
                // gap/2 − 285) reaches 110, that is, in a gap of at least 790 px. An 800 px gap
                // gives a house 230 px wide.
                const float half = std::round(std::min(170.0f, gap / 2 - kFlagClear - 120.0f));
                if (half < 110.0f) {
                    continue;
                }
                const float centre = std::round((stops[g] + stops[g + 1]) / 2);
                // The ground is levelled 30 px past each side of the house.
                level(centre, half + 30.0f, std::round(surfaceAt(centre)));
                built_.push_back({centre - half, centre + half});
            }
        }
        for (Point& p : surface_) {
            // Every point is rounded to whole pixels and kept no lower than y = -110, so the
            // ground is at least 110 px thick.
            p.y = std::min(std::round(p.y), -110.0f);
        }
        // Reinforcements come down at whole-pixel x within 150 px of their flag, and the
        // terrain's point test excludes a triangle's own corner columns: keep every vertex out
        // of that span, so the flag stands on one long flat step.
        for (float f : flagX_) {
            // Rebuilds the line without any point within 165 px of the flag, and puts one point at
            // each edge of the step, at the flag's height. The height is taken before the points
            // go. Both edge points are inserted once, where the line first reaches the left edge
            // after at least one point before it.
            const float y = surfaceAt(f);
            std::vector<Point> kept;
            for (const Point& p : surface_) {
                if (p.x >= f - kFlagClear && kept.empty() == false && kept.back().x < f - kFlagClear) {
                    kept.push_back({f - kFlagClear, y});
                    kept.push_back({f + kFlagClear, y});
                }
                if (std::abs(p.x - f) > kFlagClear) {
                    kept.push_back(p);
                }
            }
            surface_ = kept;
        }
    }

    // Earth band with grass over rock, down to y = 0, shaded darker with depth.
    void ground() {
        // Each surface point gets three vertices: on the top, on the band's lower edge and at y =
        // 0. Each column then becomes four triangles, two with texture 0 in the band and two with
        // texture 1 below it.
        std::vector<world::TerrainVertex*> top, band, bottom;
        for (const Point& p : surface_) {
            top.push_back(vertex(p.x, p.y, 0xFFFFFFFFu));
        }
        // The band's lower edge zigzags by a few pixels: a soldier who drops through a column
        // that two triangles share is lifted back up out of the ground one pixel at a time, and
        // a level edge inside the ground, which neither triangle claims, would stop him there.
        // Where the ground's own slope would cancel the zigzag, one more pixel keeps it slanted.
        for (std::size_t k = 0; k < surface_.size(); ++k) {
            const Point& p = surface_[k];
            const float zig = k % 2 == 1 ? 5.0f : 0.0f;
            // The band is 110 px deep, or less where the surface is within 150 px of the bottom,
            // which always leaves 40 px beneath it. A surface at y = -130 gives a band 90 px deep,
            // with odd points 5 px lower.
            float y = p.y + std::min(110.0f, -p.y - 40.0f) + zig;
            // If a band point would match the previous one's y, it moves one more pixel in its
            // zigzag direction: down on odd points, up on even ones.
            if (k > 0 && y == band.back()->y) {
                y += zig > 0 ? 1.0f : -1.0f;
            }
            band.push_back(vertex(p.x, y, 0xFFB8B8B8u));
        }
        for (const Point& p : surface_) {
            bottom.push_back(vertex(p.x, 0, 0xFF6C6C6Cu));
        }
        for (std::size_t k = 0; k + 1 < surface_.size(); ++k) {
            const float dx = surface_[k + 1].x - surface_[k].x, dy = surface_[k + 1].y - surface_[k].y;
            world::TerrainPolygon* t = terrain_.addPolygon(top[k], top[k + 1], band[k + 1], 0);
            // Grass grows only where the slope is under 45°, that is, where |dy| < dx.
            t->grass = std::abs(dy) < dx;  // no grass down trench walls
            terrain_.addPolygon(top[k], band[k + 1], band[k], 0);
            terrain_.addPolygon(band[k], band[k + 1], bottom[k + 1], 1);
            terrain_.addPolygon(band[k], bottom[k + 1], bottom[k], 1);
        }
    }

    // Every vertex of the battlefield goes through here, so night shading reaches the ground,
    // walls, water and hills alike.
    world::TerrainVertex* vertex(float x, float y, std::uint32_t colour) {
        world::TerrainVertex* v = terrain_.addVertex(x, y);
        if (plan_.night) {
            // Moonlight: everything darker and bluer.
            colour = 0xFF000000u | (shade(colour, 0.5f) & 0xFFFF00u) |
                     std::uint32_t(std::min(255, blue(colour) * 6 / 10));
        }
        v->colour = colour;
        return v;
    }
    // Strict on both sides; margin widens every built stretch by that much at each end.
    bool inBuilt(float x, float margin) const {
        return std::any_of(built_.begin(), built_.end(),
                           [&](const auto& b) { return x > b.first - margin && x < b.second + margin; });
    }
    // A quad of two triangles with corners in clockwise screen order from the top left.
    void quad(world::TerrainVertex* a, world::TerrainVertex* b, world::TerrainVertex* c,
              world::TerrainVertex* d, int texture, int state) {
        terrain_.addPolygon(a, b, c, texture)->state = state;
        terrain_.addPolygon(a, c, d, texture)->state = state;
    }
    // An axis-aligned rectangle with (x0, y0) at the top left and (x1, y1) at the bottom right,
    // all four corners in one colour.
    void box(float x0, float y0, float x1, float y1, int texture, int state, std::uint32_t colour) {
        quad(vertex(x0, y0, colour), vertex(x1, y0, colour), vertex(x1, y1, colour), vertex(x0, y1, colour),
             texture, state);
    }

    // Water over the bed of the channel and the piers of a bridge blown in the middle, both
    // behind the soldiers, who wade across.
    void river() {
        // Reads the first stretch in built_, which profile set to the channel.
        const auto [x0, x1] = built_.front();
        // The water surface lies 40 px below the bank.
        const float bank = surfaceAt(x0), water = bank + 40.0f;
        std::vector<world::TerrainVertex*> surfaceV, bedV;
        // Water columns are placed every 25 px, only where the bed lies more than 2 px below the
        // water line, so the shallow banks stay dry. The extra 0.5 lets the last column reach x1 −
        // 25 despite float steps.
        for (float x = x0 + 25.0f; x <= x1 - 25.0f + 0.5f; x += 25.0f) {
            if (surfaceAt(x) <= water + 2.0f) {
                continue;
            }
            surfaceV.push_back(vertex(x, water, 0xFF6088C8u));
            bedV.push_back(vertex(x, surfaceAt(x) + 6.0f, 0xFF30487Au));
        }
        for (std::size_t k = 0; k + 1 < surfaceV.size(); ++k) {
            // Fake polygons are drawn first in renderings, behind the back overlays.
            quad(surfaceV[k], surfaceV[k + 1], bedV[k + 1], bedV[k], 1, world::kStateFake);
        }
        const float mid = (x0 + x1) / 2;
        // Two piers, each 28 px wide and 110 px in from a bank, run from 34 px above the bank down
        // to 4 px into the bed.
        for (float px : {x0 + 110.0f, x1 - 110.0f}) {
            box(px - 14.0f, bank - 34.0f, px + 14.0f, surfaceAt(px) + 4.0f, 2, world::kStateFake,
                0xFF9A9A9Au);
        }
        // Two deck pieces, 12 px thick and 44 px above the bank, leave a 160 px gap from mid − 70
        // to mid + 90 for the blown span.
        box(x0 - 40.0f, bank - 44.0f, mid - 70.0f, bank - 32.0f, 1, world::kStateFake, 0xFFB0B0B0u);
        box(mid + 90.0f, bank - 44.0f, x1 + 40.0f, bank - 32.0f, 1, world::kStateFake, 0xFFB0B0B0u);
    }

    // Houses of two or three storeys: a back wall, hollow walls with windows that stop bullets
    // but not soldiers, solid floors and a roof that stop shells. No stairs: the computer's
    // soldiers hold still when an enemy stands within a stride of their x, so one on a floor
    // above another would hold them both there for good.
    void houses() {
        for (const auto& [x0, x1] : built_) {
            // The tallest houses in the middle of the town, the same on both sides.
            const bool central = std::abs((x0 + x1) / 2 - float(plan_.width) / 2) < float(plan_.width) * 0.2f;
            const int storeys = central ? 3 : 2;
            const float g = surfaceAt((x0 + x1) / 2), storey = 92.0f, slab = 10.0f;
            const float roofY = g - storey * float(storeys);
            // A back wall over the whole house, from the roof line to 2 px into the ground, marked
            // fake so it is drawn behind.
            box(x0, roofY, x1, g + 2.0f, 2, world::kStateFake, 0xFF7A7A7Au);
            for (int k = 0; k < storeys; ++k) {
                // Storey k's floor lies 92k px above the ground. Each 14 px side wall covers 24 px
                // above the floor and the span from the ceiling slab to 66 px above the floor.
                // That leaves a 42 px window between them. On the ground storey the wall also
                // reaches 2 px into the ground.
                const float floorY = g - storey * float(k);
                const float ceilY = floorY - storey + slab;
                for (const float wx : {x0, x1 - 14.0f}) {
                    box(wx, floorY - 24.0f, wx + 14.0f, floorY + (k == 0 ? 2.0f : 0.0f), 2,
                        world::kStateHollow, 0xFFE8E8E8u);
                    box(wx, ceilY, wx + 14.0f, floorY - 66.0f, 2, world::kStateHollow, 0xFFE8E8E8u);
                }
                // The ceiling slab is 10 px thick. The top storey's slab lies at roofY and forms
                // the flat roof under the pitched one.
                box(x0, floorY - storey, x1, floorY - storey + slab, 0, world::kStateSolid, 0xFFD0D0D0u);
            }
            // Roof over the top floor.
            world::TerrainVertex* l = vertex(x0 - 12.0f, roofY, 0xFFC0C0C0u);
            world::TerrainVertex* r = vertex(x1 + 12.0f, roofY, 0xFFC0C0C0u);
            world::TerrainVertex* p = vertex(std::round((x0 + x1) / 2), roofY - 56.0f, 0xFFFFFFFFu);
            terrain_.addPolygon(l, p, r, 2)->state = world::kStateSolid;
        }
    }

    // Rock shelves jutting over the path between the flags: cover from shells and from fire
    // out of the sky, low enough that a man walks bent under them.
    void overhangs() {
        std::vector<float> stops = {0.0f};
        stops.insert(stops.end(), flagX_.begin(), flagX_.end());
        stops.push_back(float(plan_.width));
        for (std::size_t g = 0; g + 1 < stops.size(); ++g) {
            // Free ground starts 225 px from each flag or end, and an overhang needs at least 260
            // px of it.
            const float free0 = stops[g] + kFlagClear + 60.0f, free1 = stops[g + 1] - kFlagClear - 60.0f;
            if (free1 - free0 < 260.0f) {
                continue;
            }
            // An overhang covers 45% to 70% of the free span, capped at 380 px, and is placed at
            // random within that span.
            const float len = std::round(std::min(380.0f, (free1 - free0) * rng_.range(0.45f, 0.7f)));
            const float x0 = std::round(rng_.range(free0, free1 - len));
            const int cols = 8;
            std::vector<world::TerrainVertex*> low, high;
            for (int c = 0; c <= cols; ++c) {
                const float x = std::round(x0 + len * float(c) / float(cols));
                float ground = 0;
                // Takes the highest ground (least y) within 30 px either side, so the lip clears
                // any bump beneath it.
                for (float sx = x - 30.0f; sx <= x + 30.0f; sx += 10.0f) {
                    ground = std::min(ground, surfaceAt(sx));
                }
                const float t = float(c) / float(cols);
                // The lip sits 104 to 114 px above that ground.
                const float lip = std::round(ground - 104.0f - rng_.range(0.0f, 10.0f));
                // The rock is 90 to 130 px thick at the first column and thins to 41 to 53 px at
                // the last.
                const float thick = std::round((1.0f - 0.7f * t) * rng_.range(70.0f, 110.0f) + 20.0f);
                low.push_back(vertex(x, lip, 0xFFC8B8A8u));
                high.push_back(vertex(x, lip - thick, 0xFFFFF4E8u));
            }
            for (int c = 0; c < cols; ++c) {
                quad(high[std::size_t(c)], high[std::size_t(c + 1)], low[std::size_t(c + 1)],
                     low[std::size_t(c)], 1, world::kStateSolid);
            }
            // Recorded as built ground, so cover and scenery keep clear of it.
            built_.push_back({x0, x0 + len});
        }
    }

    // Hazy hills far behind, drawn behind everything and never touched; kept clear of the
    // sky above the flags, where reinforcements come down.
    void distantHills() {
        const Colour haze = plan_.theme->haze;
        // Both haze colours are forced to full alpha, and the lower one passes through shade at
        // 0.8.
        const std::uint32_t hazeTop = 0xFF000000u | (haze & 0xFFFFFF);
        const std::uint32_t hazeLow = 0xFF000000u | (shade(haze, 0.8f) & 0xFFFFFF);
        std::vector<float> stops = {0.0f};
        stops.insert(stops.end(), flagX_.begin(), flagX_.end());
        stops.push_back(float(plan_.width));
        // Allows at most `hills` hills, one per gap from the left. A skipped gap still uses up its
        // turn.
        for (std::size_t g = 0; g + 1 < stops.size() && int(g) < plan_.hills; ++g) {
            const float centre = std::round((stops[g] + stops[g + 1]) / 2 + rng_.range(-40.0f, 40.0f));
            const float half = std::min(rng_.range(260.0f, 460.0f), (stops[g + 1] - stops[g]) / 2 - 110.0f);
            const float rise = rng_.range(140.0f, 280.0f);
            // All three draws happen before this test, so a skipped hill uses the same draws as a
            // built one and leaves every later random choice unchanged.
            if (half < 120.0f || nearFlag(centre, half + 70.0f)) {
                continue;
            }
            // The base sits 20 px below the lowest ground under the hill, so no gap shows beneath
            // it, but never lower than y = -1.
            float base = -1e9f;
            for (float x = centre - half; x <= centre + half; x += 20.0f) {
                base = std::max(base, surfaceAt(x));
            }
            base = std::min(base + 20.0f, -1.0f);
            world::TerrainVertex* prevTop = nullptr;
            world::TerrainVertex* prevLow = nullptr;
            // Thirteen columns across the hill, at steps of half/6; the extra 0.5 lets the last
            // column land on the far edge. The ridge rises by rise·cos(πt/2)^1.5 above the ground
            // at the centre, and the top never drops below the base.
            for (float x = centre - half; x <= centre + half + 0.5f; x += half / 6.0f) {
                const float t = (x - centre) / half;
                const float ridge = surfaceAt(centre) - rise * std::pow(std::cos(t * 1.5707963f), 1.5f);
                world::TerrainVertex* vt = vertex(std::round(x), std::round(std::min(ridge, base)), hazeTop);
                world::TerrainVertex* vl = vertex(std::round(x), std::round(base), hazeLow);
                if (prevTop != nullptr) {
                    terrain_.addPolygon(prevTop, vt, vl, 1)->state = world::kStateFake;
                    terrain_.addPolygon(prevTop, vl, prevLow, 1)->state = world::kStateFake;
                }
                prevTop = vt;
                prevLow = vl;
            }
        }
    }

    // Low walls that stop bullets but that soldiers walk through and shelter behind.
    void cover() {
        for (int c = 0; c < plan_.covers; ++c) {
            // Each wall gets one try. Spots near a flag or built ground are skipped, so fewer than
            // `covers` walls may appear.
            const float x = std::round(rng_.range(300.0f, float(plan_.width) - 300.0f));
            if (nearFlag(x, 80.0f) || inBuilt(x, 60.0f)) {
                continue;
            }
            const float w = std::round(rng_.range(26.0f, 44.0f)), h = std::round(rng_.range(16.0f, 24.0f));
            // Each foot sits 3 px into the ground at its own side's height.
            const float yl = surfaceAt(x - w / 2) + 3, yr = surfaceAt(x + w / 2) + 3;
            world::TerrainVertex* a = vertex(x - w / 2, yl, 0xFFE0E0E0u);
            world::TerrainVertex* b = vertex(x + w / 2, yr, 0xFFE0E0E0u);
            // The top is 4 px narrower at each side and stands h px above the higher foot, making
            // a trapezoid.
            world::TerrainVertex* c2 = vertex(x + w / 2 - 4, std::min(yl, yr) - h, 0xFFFFFFFFu);
            world::TerrainVertex* d = vertex(x - w / 2 + 4, std::min(yl, yr) - h, 0xFFFFFFFFu);
            terrain_.addPolygon(a, b, c2, 2)->state = world::kStateHollow;
            terrain_.addPolygon(a, c2, d, 2)->state = world::kStateHollow;
        }
    }

    // Centres the overlay vertically on the ground plus sink, as renderings draw overlays centred
    // on their position. An image 40 px tall with sink 4 has its bottom edge 4 px into the ground.
    void place(world::OverlayList& list, int slot, float x, float sink, float rotation) {
        const auto [w, h] = overlaySize(slot);
        (void)w;
        world::Overlay* o =
            list.add(std::round(x), std::round(surfaceAt(x) - float(h) / 2 + sink), slot, 0xFFFFFFFFu);
        // The rotation is rounded to whole degrees.
        o->rotation = std::round(rotation);
    }

    void scenery() {
        const ThemeRoles& t = *plan_.theme;
        const float w = float(plan_.width);
        // Backdrop scenery every 180 to 420 px, kept 50 px from flags and 30 px from built ground.
        for (float x = rng_.range(60, 200); x < w - 60; x += rng_.range(180, 420)) {
            if (!nearFlag(x, 50.0f) && !inBuilt(x, 30.0f)) {
                place(back_, t.backdrop[std::size_t(rng_.below(int(t.backdrop.size())))], x, 4, 0);
            }
        }
        for (float x = rng_.range(100, 300); x < w - 60; x += rng_.range(220, 520)) {
            if (!nearFlag(x, 45.0f) && !inBuilt(x, 20.0f)) {
                // Props lean with 60% of the local slope, measured over 20 px and converted to
                // degrees.
                const float slope = std::atan2(surfaceAt(x + 10) - surfaceAt(x - 10), 20.0f) * 57.29578f;
                place(back_, t.props[std::size_t(rng_.below(int(t.props.size())))], x, 3, slope * 0.6f);
            }
        }
        for (float x = rng_.range(80, 200); x < w - 40; x += rng_.range(150, 320)) {
            // Front plants are placed without any check against flags or built ground.
            place(front_, t.front[std::size_t(rng_.below(int(t.front.size())))], x, 6, 0);
        }
        // Wire in front of the middle flag's approaches.
        for (float x = w * 0.3f; x < w * 0.75f; x += rng_.range(500, 900)) {
            if (!nearFlag(x, 120.0f)) {
                place(back_, t.wire, x, 2, 0);
            }
        }
    }

    void objects() {
        for (float x : flagX_) {
            // Each flag stands on the ground at its x, on the flat step profile made for it.
            objects_.addFlag(x, surfaceAt(x));
        }
        for (int z = 0; z < plan_.zones; ++z) {
            // Zones are spread evenly over the middle 40% of the width. With 2 zones on 5000 px,
            // they stand at 2000 and 3000.
            const float x =
                std::round(float(plan_.width) * (0.3f + 0.4f * (float(z) + 0.5f) / float(plan_.zones)));
            objects_.addZone(x, surfaceAt(x));
        }
    }
};

// Software rendering of a battlefield for review: sky, distant hills, back scenery, ground,
// cover, flags and front scenery, at `scale` pixels per world pixel.
Image Battlefield::render(float scale, float left, float top, int width, int height) const {
    // The sky image is tiled and multiplied channel by channel by the theme's sky colour. Without
    // the image, a flat colour is tiled.
    Image img(width, height);
    const Image* sky = out_.image("Graphics/BACKGROUND1.bmp");
    const std::uint32_t tint = plan_.theme->sky;
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            Colour c = sky != nullptr ? sky->at(i % sky->width, j % sky->height) : rgb(200, 210, 230);
            img.at(i, j) =
                argb(255, red(c) * red(tint) / 255, green(c) * green(tint) / 255, blue(c) * blue(tint) / 255);
        }
    }
    // Loads the theme's textures 0 to 2; any that are missing leave the triangle a flat colour.
    const Image* textures[3];
    for (int k = 0; k < 3; ++k) {
        textures[k] = out_.image(plan_.theme->dir + "/texture" + std::to_string(k) + ".bmp");
    }
    auto toScreen = [&](float x, float y) { return Point{(x - left) * scale, (y - top) * scale}; };
    auto triangle = [&](const world::TerrainPolygon& p) {
        Point s[3];
        for (int k = 0; k < 3; ++k) {
            s[k] = toScreen(p.vertex[k]->x, p.vertex[k]->y);
        }
        // Twice the signed area of the triangle on screen. Degenerate triangles are skipped, which
        // also avoids dividing by zero below.
        const float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
        if (std::abs(area) < 1e-6f) {
            return;
        }
        // The triangle's bounding box, clipped to the image.
        const int x0 = std::max(0, int(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
        const int x1 = std::min(width - 1, int(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
        const int y0 = std::max(0, int(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
        const int y1 = std::min(height - 1, int(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
        // The polygon's texture slot is clamped into 0 to 2.
        const Image* tex = textures[std::clamp(p.textureSlot, 0, 2)];
        for (int j = y0; j <= y1; ++j) {
            for (int i = x0; i <= x1; ++i) {
                const float px = float(i) + 0.5f, py = float(j) + 0.5f;
                // Barycentric weights of the pixel's centre. Dividing by the signed area flips all
                // three signs together, so the ≥ 0 test works for either winding.
                const float w0 = ((s[1].x - px) * (s[2].y - py) - (s[2].x - px) * (s[1].y - py)) / area;
                const float w1 = ((s[2].x - px) * (s[0].y - py) - (s[0].x - px) * (s[2].y - py)) / area;
                const float w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) {
                    continue;
                }
                const float wx = px / scale + left, wy = py / scale + top;
                Colour c = rgb(128, 110, 90);
                if (tex != nullptr) {
                    // The texture repeats in world pixels. The double modulo wraps negative
                    // coordinates (all ground lies above y = 0): y = -5 on a 64 px texture reads
                    // row 59.
                    const int u = ((int(std::floor(wx)) % tex->width) + tex->width) % tex->width;
                    const int v = ((int(std::floor(wy)) % tex->height) + tex->height) % tex->height;
                    c = tex->at(u, v);
                }
                // Vertex colours are interpolated per channel and multiply the texture, which
                // gives the darkening with depth and the night tint.
                float shadeBy[3] = {0, 0, 0};
                const float ws[3] = {w0, w1, w2};
                for (int k = 0; k < 3; ++k) {
                    const std::uint32_t vc = p.vertex[k]->colour;
                    shadeBy[0] += ws[k] * float((vc >> 16) & 255) / 255.0f;
                    shadeBy[1] += ws[k] * float((vc >> 8) & 255) / 255.0f;
                    shadeBy[2] += ws[k] * float(vc & 255) / 255.0f;
                }
                Colour out = rgb(int(float(red(c)) * shadeBy[0]), int(float(green(c)) * shadeBy[1]),
                                 int(float(blue(c)) * shadeBy[2]));
                // Hollow polygons are blended via mix with what was drawn earlier, so walls and
                // cover let some of it show.
                if (p.state == world::kStateHollow) {
                    out = mix(img.at(i, j), out, 0.85f);
                }
                img.at(i, j) = out;
            }
        }
    };
    // Draws a nearest-neighbour scaled sprite centred on the point. Fully transparent pixels are
    // skipped, and each channel is multiplied by the given colour.
    auto sprite = [&](const Image* src, float cx, float cy, std::uint32_t colour) {
        if (src == nullptr) {
            return;
        }
        const Point c = toScreen(cx, cy);
        const int w = std::max(1, int(float(src->width) * scale)),
                  h = std::max(1, int(float(src->height) * scale));
        for (int j = 0; j < h; ++j) {
            for (int i = 0; i < w; ++i) {
                const Colour p = src->at(std::min(src->width - 1, int(float(i) / scale)),
                                         std::min(src->height - 1, int(float(j) / scale)));
                if (alpha(p) == 0) {
                    continue;
                }
                const Colour t =
                    argb(255, red(p) * int((colour >> 16) & 255) / 255,
                         green(p) * int((colour >> 8) & 255) / 255, blue(p) * int(colour & 255) / 255);
                img.set(int(c.x) - w / 2 + i, int(c.y) - h / 2 + j, t);
            }
        }
    };
    auto overlays = [&](const world::OverlayList& list) {
        for (const world::Overlay* o = list.first(); o != nullptr; o = o->next) {
            char name[16];
            std::snprintf(name, sizeof name, "/ov%02d.bmp", o->imageSlot);
            sprite(out_.image(plan_.theme->dir + name), o->x, o->y, 0xFFFFFFFFu);
        }
    };
    // Fake polygons are drawn first, then the back overlays, the flags, the front overlays, and
    // last the solid and hollow terrain.
    for (const world::TerrainPolygon* p = terrain_.firstPolygon(); p != nullptr; p = p->next) {
        if (p->state == world::kStateFake) {
            triangle(*p);
        }
    }
    overlays(back_);
    const Image* flag = out_.image("Graphics/flag.bmp");
    int index = 0;
    for (const world::Flag* f = objects_.firstFlag(); f != nullptr; f = f->next, ++index) {
        // Flags are tinted by the side that starts holding them, in list order: the first
        // `allied`, the last `axis`, and the rest neutral.
        const std::uint32_t owner = index < plan_.allied                ? 0xFF00FF00u
                                    : index >= plan_.flags - plan_.axis ? 0xFFFF0000u
                                                                        : 0xFFFFFFFFu;
        // The flag image is centred 32 px above the flag's foot.
        sprite(flag, f->x, f->y - 32.0f, owner);
    }
    overlays(front_);
    for (const world::TerrainPolygon* p = terrain_.firstPolygon(); p != nullptr; p = p->next) {
        if (p->state != world::kStateFake) {
            triangle(*p);
        }
    }
    // Grass strips: 9 px above to 11 px below the top edge, the fringe repeated along it.
    const Image* grass = out_.image(plan_.theme->dir + "/ov00.bmp");
    // Grass runs along each grassy triangle's edge from vertex 0 to vertex 1, which ground() made
    // the surface edge. Steps of 1/scale world px give each screen pixel one sample.
    for (const world::TerrainPolygon* p = terrain_.firstPolygon(); grass != nullptr && p != nullptr;
         p = p->next) {
        if (!p->grass) {
            continue;
        }
        const world::TerrainVertex* a = p->vertex[0];
        const world::TerrainVertex* b = p->vertex[1];
        for (float wx = std::min(a->x, b->x); wx < std::max(a->x, b->x); wx += 1.0f / scale) {
            const float t = (wx - a->x) / (b->x - a->x);
            const float edge = a->y + (b->y - a->y) * t;
            for (float dy = -9.0f; dy < 11.0f; dy += 1.0f / scale) {
                const int u = ((int(wx) % grass->width) + grass->width) % grass->width;
                // The 20 px strip is mapped onto the image's full height.
                const int v =
                    std::clamp(int((dy + 9.0f) / 20.0f * float(grass->height)), 0, grass->height - 1);
                const Colour c = grass->at(u, v);
                if (alpha(c) != 0) {
                    const Point sp = toScreen(wx, edge + dy);
                    img.set(int(sp.x), int(sp.y), c);
                }
            }
        }
    }
    return img;
}

// Writes 8-bit RGB without alpha. stbi_write_png returns 0 on failure, which is reported here.
bool writePng(const std::string& path, const Image& img) {
    std::vector<unsigned char> rgbBytes;
    rgbBytes.reserve(img.pixels.size() * 3);
    for (Colour c : img.pixels) {
        rgbBytes.push_back(static_cast<unsigned char>(red(c)));
        rgbBytes.push_back(static_cast<unsigned char>(green(c)));
        rgbBytes.push_back(static_cast<unsigned char>(blue(c)));
    }
    if (stbi_write_png(path.c_str(), img.width, img.height, 3, rgbBytes.data(), img.width * 3) == 0) {
        std::fprintf(stderr, "contentgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool writeBattlefields(Output& out, const std::string& contactDir) {
    // file, theme, width, flags, allied, axis, weather, zones, trenches, craters, covers, hills, relief, seed
    const std::vector<MapPlan> plans = {
        {"MenuJungle.bfd", &kJungle, 3000, 3, 1, 1, 1, 0, 1, 1, 3, 5, 120, 11},
        {"MenuSnow.bfd", &kSnow, 3000, 3, 1, 1, 2, 0, 1, 1, 3, 5, 140, 12},
        {"MenuWasteland.bfd", &kWaste, 3000, 3, 1, 1, 0, 0, 1, 2, 3, 5, 100, 13},
        {"Maps/Hedgerows.bfd", &kDefault, 4200, 5, 2, 2, 0, 0, 2, 3, 6, 6, 150, 21},
        {"Maps/Farmstead.bfd", &kDefault, 3400, 4, 1, 1, 1, 2, 2, 2, 5, 5, 110, 22},
        {"Maps/JungleRidge.bfd", &kJungle, 5200, 5, 2, 2, 1, 0, 3, 2, 7, 7, 220, 23},
        {"Maps/Monsoon.bfd", &kJungle, 3200, 3, 1, 1, 1, 1, 2, 1, 5, 4, 90, 24},
        {"Maps/FrozenPass.bfd", &kSnow, 6200, 6, 2, 2, 2, 3, 3, 3, 8, 8, 260, 25},
        {"Maps/Tundra.bfd", &kSnow, 4000, 4, 1, 1, 2, 0, 2, 3, 5, 6, 120, 26},
        {"Maps/Ashfields.bfd", &kWaste, 7600, 7, 3, 3, 0, 3, 4, 6, 10, 9, 200, 27},
        {"Maps/DeadCity.bfd", &kWaste, 3600, 4, 1, 1, 1, 2, 2, 3, 6, 5, 130, 28},
        {"Maps/RiverCrossing.bfd", &kDefault, 5000, 4, 1, 1, 1, 4, 1, 2, 6, 6, 110, 31,
         MapPlan::Feature::River},
        {"Maps/OldTown.bfd", &kTown, 5600, 5, 2, 2, 0, 1, 0, 1, 4, 0, 60, 32, MapPlan::Feature::Town},
        {"Maps/TrenchLine.bfd", &kWaste, 7600, 7, 3, 3, 0, 2, 12, 3, 12, 8, 50, 33},
        {"Maps/HillAssault.bfd", &kJungle, 5000, 5, 2, 2, 1, 1, 2, 1, 8, 6, 80, 34, MapPlan::Feature::Hill,
         420.0f},
        {"Maps/NightSnow.bfd", &kSnow, 5000, 5, 2, 2, 2, 0, 2, 2, 6, 6, 130, 35, MapPlan::Feature::None, 0.0f,
         true, 0xFF48506Cu},
        {"Maps/NarrowPass.bfd", &kWaste, 5000, 5, 2, 2, 0, 2, 0, 2, 4, 8, 240, 36, MapPlan::Feature::Pass},
    };
    // ok only accumulates failures, so every battlefield is still built and written after one
    // fails.
    bool ok = true;
    if (!contactDir.empty()) {
        // An error creating the directory is not reported here; it shows up when the PNG writes
        // fail.
        std::error_code ec;
        std::filesystem::create_directories(contactDir, ec);
    }
    for (const MapPlan& plan : plans) {
        // A fresh builder for each plan, since build() appends and may run only once per builder.
        Battlefield field(plan, out);
        field.build();
        // out.prepare gives the path to write; its result goes straight to the game's writer.
        if (!field.save(out.prepare(plan.file))) {
            std::fprintf(stderr, "contentgen: cannot write %s\n", plan.file.c_str());
            ok = false;
        }
        if (!contactDir.empty()) {
            // Drops the directory and the 4-character ".bfd" extension: "Maps/OldTown.bfd" becomes
            // "OldTown".
            std::string name = plan.file.substr(plan.file.rfind('/') + 1);
            name = name.substr(0, name.size() - 4);
            // The overview's top is rounded up to a 50 px line, with 100 px of margin, and at
            // least 700 px up. A highest point at -455 gives -600, raised to -700.
            const float top = std::min(-700.0f, std::floor(field.top() / 50.0f) * 50.0f - 100.0f);
            // The overview is drawn at quarter scale over the whole width, tall enough to reach y
            // = 0 with 2 px to spare. writePng runs before `&& ok`, so it is tried even after an
            // earlier failure.
            ok = writePng(contactDir + "/map_" + name + ".png",
                          field.render(0.25f, 0, top, plan.width / 4, int(-top * 0.25f) + 2)) &&
                 ok;
            // The detail is a 1280 × 560 view at full scale around the middle of the field, from y
            // = -620 down to -60.
            ok = writePng(contactDir + "/map_" + name + "_detail.png",
                          field.render(1.0f, float(plan.width) / 2 - 640.0f, -620.0f, 1280, 560)) &&
                 ok;
        }
    }
    return ok;
}

}  // namespace contentgen
