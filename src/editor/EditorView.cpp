/*
 * Draws one editor frame through a short-lived View holding the editor, the device and the camera,
 * both as given and truncated toward zero. drawEditorView gets the device, builds the View from
 * the editor state's camera and clears the frame. It then draws the tiled background and the grid
 * itself and calls the View's steps in a fixed order, so each later step paints over the earlier
 * ones. Prompts and the log come last. Layers follow the tool panel's view switches, while hover
 * and selection highlights are drawn whether or not their layer is shown.
 */
#include "editor/EditorView.h"

#include <string>

#include "editor/Prompts.h"
#include "world/Numbers.h"

namespace editor {
namespace {

constexpr std::uint32_t kHoverTint = 0xFFFF8080u;
constexpr std::uint32_t kSelectedTint = 0xFFFF0000u;
constexpr std::uint32_t kRulerColour = 0xFF00FF00u;
constexpr std::uint32_t kRulerTextColour = 0xFF00AA00u;
constexpr std::uint32_t kEdgeColour = 0xFF00FF00u;
constexpr std::uint32_t kLogColour = 0xFFFF0000u;

using platform::screenVertex;

// Everything below draws at world - camera, with the camera unrounded unless said otherwise.
struct View {
    // Borrowed for one frame: the View owns neither the editor nor the device.
    Editor& e;
    platform::DrawDevice& device;
    float camX;
    float camY;
    int wholeCamX;  // toward zero, for the overlay lists, the terrain and the vertices
    int wholeCamY;

    // Screen position of a world coordinate, e.g. world x 100 with camX 40 lands at screen x 60.
    float sx(float wx) const { return wx - camX; }
    float sy(float wy) const { return wy - camY; }

    // Back overlays, then front, then the hover highlight and then the selected one, so an overlay
    // that is both hovered and selected ends up in the selected tint.
    void overlays() {
        EditorMap& map = *e.map;
        const ToolPanel& p = e.panel;
        if (p.shown(p.viewBackOverlays))
            map.background.draw(wholeCamX, wholeCamY);
        if (p.shown(p.viewFrontOverlays))
            map.foreground.draw(wholeCamX, wholeCamY);
        highlightOverlay(e.state.hoverOverlay, kHoverTint);
        highlightOverlay(e.state.selectedOverlay, kSelectedTint);
    }
    void highlightOverlay(const world::Overlay* o, std::uint32_t tint) {
        // A missing overlay, or one whose image slot lies outside [0, kOverlayImageSlots), gets no
        // highlight instead of indexing past the theme's overlay images.
        if (!o || o->imageSlot < 0 || o->imageSlot >= world::kOverlayImageSlots)
            return;
        e.assets.theme.overlays[static_cast<std::size_t>(o->imageSlot)].drawRotated(sx(o->x), sy(o->y),
                                                                                    o->rotation, tint);
    }

    // Flags and their highlights come before zones and theirs, so zones paint over flag
    // highlights; objects use the unrounded camera, unlike overlays and terrain.
    void objects() {
        EditorMap& map = *e.map;
        const EditorState& s = e.state;
        const bool shown = e.panel.shown(e.panel.viewObjects);
        if (shown)
            map.objects.drawFlags(camX, camY);
        if (s.hoverFlag)
            world::MapObjects::drawStanding(e.assets.flag, s.hoverFlag->x, s.hoverFlag->y, camX, camY,
                                            kHoverTint);
        if (s.selectedFlag)
            world::MapObjects::drawStanding(e.assets.flag, s.selectedFlag->x, s.selectedFlag->y, camX, camY,
                                            kSelectedTint);
        if (shown)
            map.objects.drawZones(camX, camY);
        if (s.hoverZone)
            world::MapObjects::drawStanding(e.assets.zone, s.hoverZone->x, s.hoverZone->y, camX, camY,
                                            kHoverTint);
        if (s.selectedZone)
            world::MapObjects::drawStanding(e.assets.zone, s.selectedZone->x, s.selectedZone->y, camX, camY,
                                            kSelectedTint);
    }

    // Rendered and wireframe views can both be on; drawAll gets false for the first and true for
    // the second, so the wireframe lies over the fill and the vertices over both.
    void terrain() {
        const ToolPanel& p = e.panel;
        world::Terrain& t = e.map->terrain;
        if (p.shown(p.viewRendered))
            t.drawAll(device, false, wholeCamX, wholeCamY);
        if (p.shown(p.viewWireframe))
            t.drawAll(device, true, wholeCamX, wholeCamY);
        if (p.shown(p.viewVertices))
            t.drawVertices(e.assets.vertex, wholeCamX, wholeCamY);
    }

    // Selected is drawn after hovered so its marker wins on a shared vertex; in link mode every
    // filled link slot is also marked and empty slots are skipped.
    void vertexHighlights() {
        const EditorState& s = e.state;
        if (s.hoverVertex)
            e.assets.hoveredVertex.draw(sx(s.hoverVertex->x), sy(s.hoverVertex->y), true,
                                        s.hoverVertex->colour);
        if (s.selectedVertex)
            e.assets.selectedVertex.draw(sx(s.selectedVertex->x), sy(s.selectedVertex->y), true,
                                         s.selectedVertex->colour);
        if (e.panel.linkMode()) {
            for (const world::TerrainVertex* v : s.linkSlots) {
                if (v)
                    e.assets.selectedVertex.draw(sx(v->x), sy(v->y), true, 0xFFFFFFFFu);
            }
        }
    }

    // The selected polygon is one triangle, textured with its slot's texture. Each corner's
    // texture coordinate is its world position over the texture size, so the texture stays fixed
    // to the world: x 300 on a 256-wide texture gives u of about 1.17. An out-of-range slot or a
    // zero-size texture leaves the coordinate at 0 and the texture unset.
    void polygonHighlights() {
        const EditorState& s = e.state;
        if (const world::TerrainPolygon* p = s.selectedPolygon) {
            const bool validSlot = p->textureSlot >= 0 && p->textureSlot < world::kTerrainTextureSlots;
            const render::Sprite* texture =
                validSlot ? &e.assets.theme.textures[static_cast<std::size_t>(p->textureSlot)] : nullptr;
            const float tw = texture && texture->width() > 0 ? static_cast<float>(texture->width()) : 0.0f;
            const float th = texture && texture->height() > 0 ? static_cast<float>(texture->height()) : 0.0f;
            platform::Vertex fan[3];
            for (int i = 0; i < 3; ++i) {
                const world::TerrainVertex& v = *p->vertex[i];
                fan[i] = screenVertex(sx(v.x), sy(v.y), kSelectedTint, tw > 0 ? v.x / tw : 0.0f,
                                      th > 0 ? v.y / th : 0.0f);
            }
            device.setTexture(texture ? texture->texture() : nullptr);
            device.draw(platform::Primitive::TriangleFan, 1, fan);
        }
        // The hover outline visits corners 0, 1, 2, 0 (i % 3), so four points make three segments
        // that close the triangle.
        if (const world::TerrainPolygon* p = s.hoverPolygon) {
            platform::Vertex strip[4];
            for (int i = 0; i < 4; ++i) {
                const world::TerrainVertex& v = *p->vertex[i % 3];
                strip[i] = screenVertex(sx(v.x), sy(v.y), kSelectedTint);
            }
            device.setTexture(nullptr);
            device.draw(platform::Primitive::LineStrip, 3, strip);
        }
    }

    // Ticks every 200 pixels, labelled in units of 20 pixels, never left of x = 0.
    void ruler() {
        // k is camX / 200 truncated toward zero. With camX 450, k is 2 and ticks fall at 400 to
        // 1200, labelled 40 to 120; with camX -450, k is -2 and the ticks at -400 and -200 are
        // skipped.
        const long k = world::truncToInt(camX / 200.0f);
        for (long i = 0; i < 5; ++i) {
            const long wx = (k + i) * 200;
            if (wx < 0)
                continue;
            const float x = static_cast<float>(wx);
            platform::Vertex tick[2] = {screenVertex(sx(x), sy(0.0f), kRulerColour),
                                        screenVertex(sx(x), sy(10.0f), kRulerColour)};
            device.setTexture(nullptr);
            device.draw(platform::Primitive::LineList, 1, tick);
            // Label is the tick's world x divided by 20, placed at world y 18, just past the
            // tick's end at 10.
            e.assets.font.draw(sx(x), sy(18.0f), kRulerTextColour, std::to_string((k + i) * 10), true);
        }
    }

    // Along the ground line to the screen's right edge and up from the origin to its top.
    void playableEdges() {
        const float ox = sx(0.0f);
        const float oy = sy(0.0f);
        // LineList pairs: the first two points are the ground line, the last two the vertical
        // edge; both are drawn even when the origin is off screen.
        platform::Vertex lines[4] = {
            screenVertex(ox, oy, kEdgeColour),
            screenVertex(static_cast<float>(e.screenWidth), oy, kEdgeColour),
            screenVertex(ox, oy, kEdgeColour),
            screenVertex(ox, 0.0f, kEdgeColour),
        };
        device.setTexture(nullptr);
        device.draw(platform::Primitive::LineList, 2, lines);
    }

    // The menu first, then a preview centred in the page's preview box: menu origin plus box
    // offset plus half the box size.
    void panel() {
        ToolPanel& p = e.panel;
        p.menu.draw();
        const render::MenuItem* box = nullptr;
        const render::Sprite* image = nullptr;
        if (p.menu.page == kPageOverlays) {
            box = p.overlayPreview;
            const int slot = e.state.overlayImage;
            // An overlay image choice outside the theme's slots shows no preview.
            if (slot >= 0 && slot < world::kOverlayImageSlots)
                image = &e.assets.theme.overlays[static_cast<std::size_t>(slot)];
        } else if (p.menu.page == kPageObjects) {
            box = p.objectPreview;
            // objectKind 0 previews a flag; any other value previews a zone.
            image = e.state.objectKind == 0 ? &e.assets.flag : &e.assets.zone;
        }
        if (box && image)
            image->draw(p.menu.x + box->x + box->width / 2, p.menu.y + box->y + box->height / 2, true,
                        0xFFFFFFFFu);
    }

    void cursor() {
        const EditorState& s = e.state;
        // The grab cursor needs the pointer over the item that is already selected and a drag
        // armed for it, for either a vertex or an overlay.
        const bool grab = (s.selectedVertex && s.hoverVertex == s.selectedVertex && s.vertexDragArmed) ||
                          (s.selectedOverlay && s.hoverOverlay == s.selectedOverlay && s.overlayDragArmed);
        if (grab)
            e.assets.grabCursor.draw(e.input.cursorX, e.input.cursorY, true, 0xFFFFFFFFu);
        else
            e.assets.cursor.draw(e.input.cursorX, e.input.cursorY, false, 0xFFFFFFFFu);
    }
};

}  // namespace

void drawEditorView(Editor& e, render::GraphicsDevice& graphics) {
    platform::DrawDevice* device = graphics.device();
    // Without a device nothing is drawn, not even the prompts or the log.
    if (!device)
        return;
    const EditorState& s = e.state;
    // The whole camera is truncated toward zero once, e.g. -3.7 becomes -3.
    View view{e, *device, s.cameraX, s.cameraY, world::truncToInt(s.cameraX), world::truncToInt(s.cameraY)};

    graphics.beginFrame(0xFFFFFFFFu);
    if (e.panel.shown(e.panel.viewBackground))
        e.assets.background.drawTiled(-s.cameraX / 2, -s.cameraY / 2, e.screenWidth, e.screenHeight,
                                      s.backgroundColour);
    // Called every frame; the grid returns on its own when its spacing is off.
    e.grid.draw(*device, s.cameraX, s.cameraY, e.screenWidth, e.screenHeight);
    view.overlays();
    view.objects();
    view.terrain();
    view.vertexHighlights();
    view.polygonHighlights();
    view.ruler();
    view.playableEdges();
    view.panel();
    view.cursor();
    drawPrompts(e);
    // The log is drawn at a fixed screen position only while the console view is on.
    if (e.panel.shown(e.panel.viewConsole))
        e.log.draw(25, 25, kLogColour);
}

}  // namespace editor
