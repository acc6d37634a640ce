/*
 * Turns a battlefield file's text into a small screen-space picture and shows it in a box each
 * frame. buildPreview runs the game's reader on the text, then sorts the terrain triangles into
 * runs by image, adds grass strips, flag marks, artillery-zone shafts and three text lines.
 * MapPreview keeps each path's text and picture in files_, keyed on file size and modification
 * time, and current_ points into that map. show() calls choose() only when the path or box
 * changes, and choose() clears pictureDrawn_. show() then renders the picture into target_ once
 * and blits that texture afterwards. Theme textures belong to one device, and releaseImages()
 * drops them together with the target.
 */
#include "shell/MapPreview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "app/GraphicsTheme.h"
#include "battle/Army.h"
#include "platform/SafeFile.h"
#include "replay/SharedRandom.h"
#include "shell/GameBattle.h"
#include "world/BattlefieldFile.h"
#include "world/MapObjects.h"
#include "world/Overlays.h"
#include "world/Terrain.h"

namespace shell {

namespace {

using platform::screenVertex;
using platform::Vertex;
using Run = PreviewPicture::Run;

constexpr float kBoxShare = 1.0f / 3.0f;             // of the screen's width
constexpr float kBoxAspect = 0.35f;                  // height over width
constexpr float kGap = 10.0f;                        // between the panel and the box
constexpr float kLineHeight = 13.0f;                 // of the lines under the box
constexpr float kFlagScale = 0.4f;                   // flags stay visible at any scale
constexpr float kMinGrassHeight = 2.0f;              // in screen pixels
constexpr float kSkyRoom = 40.0f;                    // world pixels kept above the highest point
// 3 * 13 + 6 = 45 pixels under the box, which also count toward the target texture's height.
constexpr float kStripHeight = 3 * kLineHeight + 6;  // the lines' own ground under the box
constexpr std::uint32_t kStrip = 0xFF202020u;
constexpr std::uint32_t kBoxOutline = 0xFF404040u;
constexpr std::uint32_t kLineColour = 0xFFFFFF00u;
constexpr std::uint32_t kUnreadableFill = 0xFF303030u;
constexpr std::uint32_t kZoneMark = 0xFFFF8000u;
constexpr std::uint32_t kZoneShaft = 0x50FF8000u;

// Triangles whose insides overlap; triangles that only share an edge or a corner do not.
bool overlaps(const Vertex* a, const Vertex* b) {
    // A separating-axis test over the edge normals of p. It returns true when some normal's
    // projections only touch or fall apart. Example: p = (0,0),(1,0),(0,1) and q =
    // (1,0),(0,1),(1,1). On the edge (1,0)→(0,1) the normal is (-1,-1), p projects to [-1,0] and q
    // to [-2,-1]. qMax = pMin, so two triangles sharing an edge count as separated.
    auto separatedAlongEdgesOf = [](const Vertex* p, const Vertex* q) {
        for (int i = 0; i < 3; ++i) {
            const Vertex& s = p[i];
            const Vertex& e = p[(i + 1) % 3];
            const float nx = s.y - e.y;
            const float ny = e.x - s.x;
            // Sentinels that any projected value replaces.
            float pMin = 1e30f, pMax = -1e30f, qMin = 1e30f, qMax = -1e30f;
            for (int k = 0; k < 3; ++k) {
                const float dp = nx * p[k].x + ny * p[k].y;
                const float dq = nx * q[k].x + ny * q[k].y;
                pMin = std::min(pMin, dp);
                pMax = std::max(pMax, dp);
                qMin = std::min(qMin, dq);
                qMax = std::max(qMax, dq);
            }
            // The normal is not normalised, so the tolerance is scaled by its size to stay
            // proportional to the edge's length.
            const float slack = 1e-4f * (std::abs(nx) + std::abs(ny));
            if (pMax <= qMin + slack || qMax <= pMin + slack)
                return true;
        }
        return false;
    };
    // Two convex triangles are disjoint exactly when a normal of one of them separates them, so
    // both sides' edges are tried.
    return !separatedAlongEdgesOf(a, b) && !separatedAlongEdgesOf(b, a);
}

// Cheap bounding-box test, run before overlaps(). Its strict comparisons let boxes that only touch
// pass as apart.
bool boxesOverlap(const Vertex* a, const Vertex* b) {
    auto [aMinX, aMaxX] = std::minmax({a[0].x, a[1].x, a[2].x});
    auto [bMinX, bMaxX] = std::minmax({b[0].x, b[1].x, b[2].x});
    auto [aMinY, aMaxY] = std::minmax({a[0].y, a[1].y, a[2].y});
    auto [bMinY, bMaxY] = std::minmax({b[0].y, b[1].y, b[2].y});
    return aMinX < bMaxX && bMinX < aMaxX && aMinY < bMaxY && bMinY < aMaxY;
}

// Adds a triangle to the runs of a layer. It joins the latest run of its image unless a triangle
// drawn after that run's would then end up under it: the picture keeps the battle's order
// wherever triangles overlap, in as few draws as that allows.
void addTriangle(std::vector<Run>& runs, int image, const Vertex (&corners)[3]) {
    // Walks back from the newest run. Every run passed on the way has no triangle overlapping this
    // one, so joining an older run of the same image keeps the visible order. Example: with runs
    // [A, B], a new A triangle that overlaps something in B gives [A, B, A]; otherwise it joins
    // the first A.
    for (auto r = runs.rbegin(); r != runs.rend(); ++r) {
        if (r->image == image) {
            r->vertices.insert(r->vertices.end(), corners, corners + 3);
            return;
        }
        const std::vector<Vertex>& v = r->vertices;
        // Steps one triangle (three vertices) at a time.
        for (std::size_t k = 0; k + 2 < v.size(); k += 3) {
            if (boxesOverlap(&v[k], corners) && overlaps(&v[k], corners)) {
                runs.push_back({image, {corners, corners + 3}});
                return;
            }
        }
    }
    runs.push_back({image, {corners, corners + 3}});
}

// Two triangles covering a rectangle, into six vertices.
void quadInto(Vertex* q, float x0, float y0, float x1, float y1, std::uint32_t colour) {
    q[0] = screenVertex(x0, y0, colour);
    q[1] = screenVertex(x1, y0, colour);
    q[2] = screenVertex(x1, y1, colour);
    q[3] = screenVertex(x0, y0, colour);
    q[4] = screenVertex(x1, y1, colour);
    q[5] = screenVertex(x0, y1, colour);
}

void addQuad(Run& run, float x0, float y0, float x1, float y1, std::uint32_t colour) {
    Vertex q[6];
    quadInto(q, x0, y0, x1, y1, colour);
    run.vertices.insert(run.vertices.end(), q, q + 6);
}

const char* weatherName(int weatherType) {
    // Any weather type other than 1 or 2 reads as "Off".
    if (weatherType == 1)
        return "Rain";
    if (weatherType == 2)
        return "Snow";
    return "Off";
}

}  // namespace

PreviewBox previewBoxBeside(const render::Menu& panel, int screenWidth, int screenHeight) {
    PreviewBox box;
    // Example: a 1024-wide screen gives width 341 and height floor(119.35) = 119.
    box.width = std::floor(static_cast<float>(screenWidth) * kBoxShare);
    box.height = std::floor(box.width * kBoxAspect);
    // Room right of the panel, less a gap on each side. A panel at x 20, 300 wide, leaves 1024 −
    // 320 − 20 = 684 ≥ 341, so the box goes at x 330 on the panel's top line.
    const float rightRoom = static_cast<float>(screenWidth) - (panel.x + panel.width) - 2 * kGap;
    if (rightRoom >= box.width) {
        box.x = panel.x + panel.width + kGap;
        box.y = panel.y;
    } else {
        // Centred: (1024 − 341) / 2 = 341.5 floors to 341.
        box.x = std::floor((static_cast<float>(screenWidth) - box.width) / 2);
        box.y = panel.y + panel.height + kGap;
    }
    // Keep the lines under the box on screen when the screen is very short.
    const float below = static_cast<float>(screenHeight) - (box.y + box.height + 3 * kLineHeight + 4);
    // Moved up by the shortfall but never above the screen's top, so on a tiny screen the lines
    // can still run off the bottom.
    if (below < 0)
        box.y = std::max(0.0f, box.y + below);
    return box;
}

PreviewPicture buildPreview(
    std::string_view text, const PreviewBox& box,
    const std::function<TextureSizes(const std::string& themeDirectory)>& sizesOfTheme) {
    // On a failed load only box is set, and readable stays false, which show() draws as the grey
    // "cannot read" box.
    PreviewPicture picture;
    picture.box = box;

    // Declared before the objects, so the flags that point at them go first.
    battle::Army allied;
    battle::Army axis;
    world::Terrain terrain;
    world::OverlayList back, front;
    world::MapObjects objects;
    world::BattlefieldSettings settings;
    {
        // Each artillery zone the reader places draws from rand(); the game's draws must not
        // depend on which battlefields were looked at.
        replay::SharedRandom random;
        // Restored before the result is checked, so a failed load leaves the generator as it was
        // too.
        const replay::GeneratorState before = random.capture();
        const int result = world::loadBattlefieldText(text, terrain, back, front, objects, settings);
        random.restore(before);
        if (result != world::kLoadOk)
            return picture;
    }
    picture.readable = true;
    picture.themeDirectory = settings.themeDirectory;
    // Alpha forced opaque, since the target texture's picture is shown without blending.
    picture.backgroundColour = settings.backgroundColour | 0xFF000000u;

    // The starting flags, claimed as the battle's start claims them.
    battle::faceEachOther(allied, axis);
    // Both armies claim from the same first flag, each up to its own count from the settings.
    allied.claimStartingFlags(objects.firstFlag(), settings.alliedFlags);
    axis.claimStartingFlags(objects.firstFlag(), settings.axisFlags);

    // The whole width from x = 0, and from the highest point (with room for the flags) down to
    // the lowest; the ground sits on the box's bottom.
    terrain.updateMaxX();
    // Smaller y is higher: top starts at 0 so the view always reaches y = 0, and bottom starts
    // below any real value.
    float top = 0.0f;
    float bottom = -1e30f;
    for (const world::TerrainVertex& v : terrain.vertices()) {
        top = std::min(top, v.y);
        bottom = std::max(bottom, v.y);
    }
    for (const world::Flag& f : objects.flags()) {
        top = std::min(top, f.y);
        bottom = std::max(bottom, f.y);
    }
    // With no vertices and no flags, bottom stays at its sentinel and is set to 0.
    if (bottom < top)
        bottom = 0.0f;
    top -= kSkyRoom;
    // At least 1, so an empty terrain does not divide by zero.
    const float worldWidth = std::max(terrain.maxX, 1.0f);
    // The smaller ratio, so the whole width and height fit. Example: box 341×119, maxX 3000,
    // points from y 100 to 500 give top −40 and a height of 540. Then scale = min(0.114, 0.220) =
    // 0.114, and the picture fills the width.
    const float scale = std::min(box.width / worldWidth, box.height / std::max(bottom - top, 1.0f));
    picture.scale = scale;
    const float left = box.x + (box.width - worldWidth * scale) / 2;
    const float base = box.y + box.height;
    auto sx = [&](float x) { return left + x * scale; };
    // The lowest point lands on the box's bottom edge, and everything higher rises by its distance
    // from it times scale.
    auto sy = [&](float y) { return base - (bottom - y) * scale; };

    const TextureSizes sizes = sizesOfTheme(settings.themeDirectory);
    Run backGrass{PreviewPicture::kGrass, {}};
    Run frontGrass{PreviewPicture::kGrass, {}};
    // 20 world pixels of grass, but never under 2 screen pixels. With scale 0.114 that is 2.27
    // pixels, 9/20 of it (1.02) above the edge.
    const float grassHeight = std::max(20.0f * scale, kMinGrassHeight);
    const float grassAbove = grassHeight * 9.0f / 20.0f;
    for (const world::TerrainPolygon& p : terrain.polygons()) {
        // An out-of-range slot or an image of zero size draws the triangle untextured (kNone),
        // with coordinates 0.
        const bool validSlot = p.textureSlot >= 0 && p.textureSlot < world::kTerrainTextureSlots;
        const auto [tw, th] = validSlot ? sizes[static_cast<std::size_t>(p.textureSlot)] : std::pair{0, 0};
        Vertex corners[3];
        for (int i = 0; i < 3; ++i) {
            const world::TerrainVertex& v = *p.vertex[i];
            // World coordinates over the texture size, as the battle repeats its textures.
            corners[i] =
                screenVertex(sx(v.x), sy(v.y), v.colour, tw > 0 ? v.x / static_cast<float>(tw) : 0.0f,
                             th > 0 ? v.y / static_cast<float>(th) : 0.0f);
        }
        const int image = validSlot && tw > 0 && th > 0 ? p.textureSlot : PreviewPicture::kNone;
        // Fake polygons go to the back layer, which is drawn before the flags, so the flags show
        // in front of them.
        const bool isBack = p.state == world::kStateFake;
        addTriangle(isBack ? picture.back : picture.front, image, corners);

        const auto [gw, gh] = sizes[PreviewPicture::kGrass];
        if (p.grass && gw > 0 && gh > 0 && p.topmost && p.middle) {
            // The strip along the top edge, as the battle lays it, drawn over the layer's ground.
            const float length = std::abs(std::trunc(p.topmost->x - p.middle->x));
            const float u = length / static_cast<float>(gw);
            const float v = 20.0f / static_cast<float>(gh);
            const float gx = sx(p.topmost->x), gy = sy(p.topmost->y);
            const float hx = sx(p.middle->x), hy = sy(p.middle->y);
            const Vertex quad[6] = {
                screenVertex(gx, gy - grassAbove, 0xFFFFFFFFu, 0, 0),
                screenVertex(hx, hy - grassAbove, 0xFFFFFFFFu, u, 0),
                screenVertex(hx, hy - grassAbove + grassHeight, 0xFFFFFFFFu, u, v),
                screenVertex(gx, gy - grassAbove, 0xFFFFFFFFu, 0, 0),
                screenVertex(hx, hy - grassAbove + grassHeight, 0xFFFFFFFFu, u, v),
                screenVertex(gx, gy - grassAbove + grassHeight, 0xFFFFFFFFu, 0, v),
            };
            // Grass is gathered into one run per layer and appended after all of that layer's
            // terrain runs, so it covers the ground.
            Run& grass = isBack ? backGrass : frontGrass;
            grass.vertices.insert(grass.vertices.end(), quad, quad + 6);
        }
    }
    if (!backGrass.vertices.empty())
        picture.back.push_back(std::move(backGrass));
    if (!frontGrass.vertices.empty())
        picture.front.push_back(std::move(frontGrass));

    int alliedHeld = 0, axisHeld = 0, neutral = 0;
    for (const world::Flag& f : objects.flags()) {
        std::uint32_t colour = 0xFFFFFFFFu;
        // Owners are compared against the two local armies, so a flag claimed by neither counts as
        // free.
        if (f.owner == &allied) {
            colour = kAlliedTeamColour;
            ++alliedHeld;
        } else if (f.owner == &axis) {
            colour = kAxisTeamColour;
            ++axisHeld;
        } else {
            ++neutral;
        }
        picture.flags.push_back({sx(f.x), sy(f.y), colour});
    }

    // A shaft from the top of the box down to each zone, with a mark pointing at the ground.
    Run shafts{PreviewPicture::kNone, {}};
    Run marks{PreviewPicture::kNone, {}};
    for (const world::ArtilleryZone& z : objects.zones()) {
        // Clamped to base, so a zone below the ground line is marked on the box's bottom edge.
        const float x = sx(z.x), y = std::min(sy(z.y), base);
        // A shaft three pixels wide, from the box's top down to the zone.
        addQuad(shafts, x - 1.5f, box.y, x + 1.5f, y, kZoneShaft);
        // A downward triangle, 8 pixels wide, from 9 to 2 pixels above the zone's point.
        const Vertex mark[3] = {screenVertex(x - 4, y - 9, kZoneMark), screenVertex(x + 4, y - 9, kZoneMark),
                                screenVertex(x, y - 2, kZoneMark)};
        marks.vertices.insert(marks.vertices.end(), mark, mark + 3);
    }
    // Marks are added only along with shafts and after them, so each mark is drawn over the
    // shafts.
    if (!shafts.vertices.empty()) {
        picture.zones.push_back(std::move(shafts));
        picture.zones.push_back(std::move(marks));
    }

    // snprintf cuts a line at 95 characters.
    char line[96];
    std::snprintf(line, sizeof line, "Width %d", static_cast<int>(terrain.maxX));
    picture.lines[0] = line;
    std::snprintf(line, sizeof line, "Flags: Allied %d, Axis %d, free %d", alliedHeld, axisHeld, neutral);
    picture.lines[1] = line;
    std::snprintf(line, sizeof line, "Weather: %s", weatherName(settings.weatherType));
    picture.lines[2] = line;

    // Whatever the armies claimed goes with them; the flags must not outlive them pointing there.
    for (world::Flag& f : objects.flags())
        f.owner = nullptr;
    return picture;
}

void MapPreview::show(platform::DrawDevice* device, std::string_view folder, std::string_view name,
                      const PreviewBox& box, const render::Sprite& flagImage, const render::TextWriter& font,
                      platform::Filter frameFilter) {
    if (!enabled || !device)
        return;
    // Checks that shownPath_ equals folder + name without building the joined string. Equal
    // length, the folder as prefix and the name as suffix together prove it.
    const bool samePath = shownPath_.size() == folder.size() + name.size() &&
                          std::string_view(shownPath_).starts_with(folder) &&
                          std::string_view(shownPath_).ends_with(name);
    // A moved box also rebuilds, since the picture's vertices are in screen pixels.
    if (!current_ || !samePath || !(box == shownBox_)) {
        std::string path(folder);
        path += name;
        choose(device, path, box);
    }
    // choose() always sets current_, so it is not null here.
    const PreviewPicture& p = *current_;
    const PreviewBox& b = p.box;

    const float cx = b.x + b.width / 2;
    const float stripBottom = b.y + b.height + kStripHeight;
    if (!p.readable) {
        // Twelve vertices: the grey box and the strip under it, drawn as four triangles.
        Vertex fill[12];
        quadInto(fill, b.x, b.y, b.x + b.width, b.y + b.height, kUnreadableFill);
        quadInto(fill + 6, b.x, b.y + b.height, b.x + b.width, stripBottom, kStrip);
        device->setTexture(nullptr);
        device->draw(platform::Primitive::TriangleList, 4, fill);
        font.draw(cx, b.y + b.height / 2, kLineColour, kUnreadablePreviewText, true);
    } else {
        // Tried once per choice while it succeeds. A device that fails leaves pictureDrawn_ false,
        // so the attempt is made again each frame before the fallback.
        if (!pictureDrawn_)
            pictureDrawn_ = drawIntoTarget(*device, p, flagImage, font);
        if (pictureDrawn_) {
            // The picture and the lines' strip are opaque: shown as drawn, without blending.
            Vertex quad[6];
            // One quad over the box and its strip, the same size as the target texture.
            quadInto(quad, b.x, b.y, b.x + b.width, stripBottom, 0xFFFFFFFFu);
            // Vertices 1, 2 and 4 lie on the right edge (u = 1), and 2, 4 and 5 on the bottom edge
            // (v = 1), so the whole texture maps onto the quad.
            quad[1].u = quad[2].u = quad[4].u = 1.0f;
            quad[2].v = quad[4].v = quad[5].v = 1.0f;
            // Texel for pixel: point sampling gives the same picture for less.
            device->setAlphaBlend(false);
            device->setFilter(platform::Filter::Point, platform::Filter::Point);
            device->setTexture(target_.get());
            device->draw(platform::Primitive::TriangleList, 2, quad);
            // Blending and the frame's filter are set back for whatever is drawn next.
            device->setAlphaBlend(true);
            device->setFilter(frameFilter, frameFilter);
        } else {
            // A device that cannot draw into a texture gets the picture itself every frame.
            drawPicture(*device, p, flagImage, font, 0.0f, 0.0f);
        }
    }
}

bool MapPreview::drawIntoTarget(platform::DrawDevice& device, const PreviewPicture& p,
                                const render::Sprite& flagImage, const render::TextWriter& font) {
    const int w = static_cast<int>(p.box.width);
    // The texture holds the box and the 45-pixel strip of lines. It is made again only when that
    // size changes.
    const int h = static_cast<int>(p.box.height + kStripHeight);
    if (!target_ || target_->width() != w || target_->height() != h)
        target_ = device.createTargetTexture(w, h);
    // Fails when no texture could be made or the device will not draw into it; show() then draws
    // directly.
    if (!target_ || !device.beginTarget(*target_, p.backgroundColour))
        return false;
    // Offset by the box's corner, so the picture starts at the texture's origin.
    drawPicture(device, p, flagImage, font, -p.box.x, -p.box.y);
    device.endTarget();
    return true;
}

void MapPreview::drawPicture(platform::DrawDevice& device, const PreviewPicture& p,
                             const render::Sprite& flagImage, const render::TextWriter& font, float dx,
                             float dy) {
    Vertex fill[12];
    quadInto(fill, p.box.x + dx, p.box.y + dy, p.box.x + p.box.width + dx, p.box.y + p.box.height + dy,
             p.backgroundColour);
    quadInto(fill + 6, p.box.x + dx, p.box.y + p.box.height + dy, p.box.x + p.box.width + dx,
             p.box.y + p.box.height + kStripHeight + dy, kStrip);
    device.setTexture(nullptr);
    device.draw(platform::Primitive::TriangleList, 4, fill);
    // May load the theme's textures, or drop them all first if the device changed.
    const ThemeImages* theme = &themeImages(&device, p.themeDirectory);
    drawRuns(device, p.back, theme, dx, dy);
    // Drawn between the back and front layers, so solid ground hides the poles' feet. Each flag is
    // centred on its x with its bottom at the foot.
    for (const PreviewPicture::FlagMark& f : p.flags) {
        const float w = static_cast<float>(flagImage.width()) * kFlagScale;
        const float h = static_cast<float>(flagImage.height()) * kFlagScale;
        flagImage.drawScaled(f.x - w / 2 + dx, f.y - h + dy, false, kFlagScale, f.colour);
    }
    drawRuns(device, p.front, theme, dx, dy);
    // No theme, so the zone runs draw untextured.
    drawRuns(device, p.zones, nullptr, dx, dy);
    // A one-pixel frame just inside the box.
    const float x0 = p.box.x + dx, y0 = p.box.y + dy;
    const float x1 = x0 + p.box.width, y1 = y0 + p.box.height;
    Vertex frame[24];
    quadInto(frame, x0, y0, x1, y0 + 1, kBoxOutline);
    quadInto(frame + 6, x0, y1 - 1, x1, y1, kBoxOutline);
    quadInto(frame + 12, x0, y0, x0 + 1, y1, kBoxOutline);
    quadInto(frame + 18, x1 - 1, y0, x1, y1, kBoxOutline);
    device.setTexture(nullptr);
    device.draw(platform::Primitive::TriangleList, 8, frame);
    const float cx = x0 + p.box.width / 2;
    for (std::size_t i = 0; i < p.lines.size(); ++i)
        font.draw(cx, y1 + kLineHeight * (static_cast<float>(i) + 0.5f) + 3, kLineColour, p.lines[i], true);
}

void MapPreview::choose(platform::DrawDevice* device, const std::string& path, const PreviewBox& box) {
    // Cleared so that show() draws the new picture into the target.
    pictureDrawn_ = false;
    shownPath_ = path;
    shownBox_ = box;
    std::error_code ec;
    // ec is reused, so each result is kept in its own flag right after its call.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    const bool sized = !ec;
    const std::filesystem::file_time_type time = std::filesystem::last_write_time(path, ec);
    const bool timed = !ec;

    // Looked up before operator[], which inserts an empty entry for a new path.
    auto found = files_.find(path);
    Cached& entry = files_[path];
    const bool fresh =
        found != files_.end() && entry.opened && sized && timed && entry.size == size && entry.time == time;
    if (!fresh) {
        entry = Cached{};
        std::string text;
        ++fileReads_;
        const platform::ReadResult read =
            platform::readRegularFile(path, world::kMaxBattlefieldFileBytes, text);
        // A file whose size or time could not be read is never fresh, so it is read again on each
        // choice.
        entry.opened = read == platform::ReadResult::Ok && sized && timed;
        entry.size = size;
        entry.time = time;
        if (read == platform::ReadResult::Ok)
            entry.text = std::move(text);
    } else if (entry.picture.box == box) {
        current_ = &entry.picture;
        return;
    }
    // The sizes come from the theme's loaded sprites on this device, so building may load
    // textures.
    entry.picture = buildPreview(entry.text, box, [&](const std::string& directory) {
        TextureSizes sizes{};
        const ThemeImages& theme = themeImages(device, directory);
        for (std::size_t i = 0; i < sizes.size(); ++i)
            sizes[i] = {theme.images[i].width(), theme.images[i].height()};
        return sizes;
    });
    // std::map nodes do not move on insertion, so this pointer stays valid as other paths are
    // added.
    current_ = &entry.picture;
}

MapPreview::ThemeImages& MapPreview::themeImages(platform::DrawDevice* device, const std::string& directory) {
    // Textures belong to one device: a new device drops every theme, the target and pictureDrawn_.
    if (device != imagesDevice_) {
        releaseImages();
        imagesDevice_ = device;
    }
    ThemeImages& theme = themes_[directory];
    // With no device, the entry is returned without being marked loaded, so a later call with a
    // device loads it.
    if (theme.loaded || !device)
        return theme;
    // A file the theme lacks leaves its slot empty; it is not looked for again every frame.
    theme.loaded = true;
    char suffix[32];
    for (int i = 0; i < world::kTerrainTextureSlots; ++i) {
        // The terrain slots come from texture<n>.bmp and the grass from the ov file of
        // kGrassImageSlot, loaded with the white key.
        std::snprintf(suffix, sizeof suffix, "/texture%d.bmp", i);
        theme.images[static_cast<std::size_t>(i)].setDevice(device);
        theme.images[static_cast<std::size_t>(i)].load(directory + suffix, app::kKeyNone);
    }
    std::snprintf(suffix, sizeof suffix, "/ov%02d.bmp", world::kGrassImageSlot);
    theme.images[PreviewPicture::kGrass].setDevice(device);
    theme.images[PreviewPicture::kGrass].load(directory + suffix, app::kKeyWhite);
    return theme;
}

void MapPreview::releaseImages() {
    target_.reset();
    pictureDrawn_ = false;
    themes_.clear();
    // A null device makes the next themeImages() call adopt whatever device it is given.
    imagesDevice_ = nullptr;
}

void MapPreview::drawRuns(platform::DrawDevice& device, const std::vector<Run>& runs,
                          const ThemeImages* theme, float dx, float dy) {
    for (const Run& run : runs) {
        const platform::Texture* texture = nullptr;
        // Runs with no theme, or with kNone, draw untextured.
        if (theme && run.image >= 0 && run.image < PreviewPicture::kNone) {
            texture = theme->images[static_cast<std::size_t>(run.image)].texture();
            // A picture built before its texture went missing draws nothing of that run.
            if (!texture)
                continue;
        }
        const Vertex* vertices = run.vertices.data();
        // Offset runs are copied into moved_, whose storage is reused from run to run and frame to
        // frame.
        if (dx != 0.0f || dy != 0.0f) {
            moved_.assign(run.vertices.begin(), run.vertices.end());
            for (Vertex& v : moved_) {
                v.x += dx;
                v.y += dy;
            }
            vertices = moved_.data();
        }
        device.setTexture(texture);
        device.draw(platform::Primitive::TriangleList, static_cast<int>(run.vertices.size() / 3), vertices);
    }
}

}  // namespace shell
