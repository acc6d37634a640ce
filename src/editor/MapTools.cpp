/*
 * Turns mouse clicks, a held button and the Delete key into edits of the map, one tool per page or
 * mode, all sharing the hover and selection pointers in EditorState. A click selects what is
 * hovered. The vertex, overlay and object tools create an item where nothing is hovered, and the
 * vertex and overlay tools move the selection while the button is held over the map. Delete
 * removes the selection, after the tool has cleared the hover and selection pointers that name the
 * removed item, and for a vertex also its polygons' pointers and the link slots. The drag flags
 * make a first click on an item select it without moving it.
 */
#include "editor/MapTools.h"

#include "editor/Messages.h"

namespace editor {
namespace {

bool clicked(const Editor& e) {
    return e.input.leftClicked != 0;
}
// The left button down with the cursor in the map, not over the panel.
bool held(const Editor& e) {
    return e.input.leftButton != 0 && e.state.mapInteraction;
}
bool deletePressed(const Editor& e) {
    return e.keyboard.isDown(platform::vk::Delete);
}
bool onPage(const Editor& e, int page) {
    return e.panel.menu.page == page;
}

// Which list an overlay of the map belongs to; nullptr when neither holds it.
world::OverlayList* layerOf(EditorMap& map, const world::Overlay* overlay) {
    // The overlay is searched for by address in both lists, so it is swept from the list that owns
    // it.
    for (world::OverlayList* list : {&map.background, &map.foreground}) {
        for (const world::Overlay& o : list->nodes()) {
            if (&o == overlay)
                return list;
        }
    }
    return nullptr;
}

}  // namespace

// Each tool checks its own page or mode. The polygon selection and overlay tools also clear their
// hover pointer while not current, so all five run every frame.
void runMapTools(Editor& editor) {
    runVertexTool(editor);
    runLinkTool(editor);
    runPolygonSelectionTool(editor);
    runOverlayTool(editor);
    runObjectTool(editor);
}

void runVertexTool(Editor& e) {
    if (!onPage(e, kPageVertices))
        return;
    EditorState& s = e.state;
    world::Terrain& terrain = e.map->terrain;
    if (clicked(e)) {
        // Armed only when the click lands on the vertex already selected. A first click on another
        // vertex therefore only selects it; a later click on it starts the drag.
        s.vertexDragArmed = s.selectedVertex == s.hoverVertex;
        s.selectedVertex = s.hoverVertex;
        // A click on empty ground adds a vertex in the chosen colour. The new vertex is not
        // selected, since selectedVertex was just set to the null hover.
        if (!s.hoverVertex) {
            const float x = e.pointX();
            const float y = e.pointY();
            world::TerrainVertex* v = terrain.addVertex(x, y);
            v->colour = colourFrom(s.vertexRed, s.vertexGreen, s.vertexBlue);
            e.report(formatMessage("New vertex created at x %ld y %ld", logCoordinate(x), logCoordinate(y)));
        }
    }
    if (held(e)) {
        if (s.selectedVertex && s.vertexDragArmed) {
            s.selectedVertex->x = e.pointX();
            s.selectedVertex->y = e.pointY();
            // Polygons using the vertex are refreshed after each move so they follow it.
            terrain.refreshPolygonsOf(s.selectedVertex);
        }
    } else {
        s.vertexDragArmed = true;
    }
    // Delete is read as held, not as a press, and acts on every frame it is down. The selection is
    // cleared below, so the next frame finds nothing to remove.
    if (deletePressed(e) && s.selectedVertex) {
        world::TerrainVertex* v = s.selectedVertex;
        // Polygons going with the vertex may be hovered or selected; so may the vertex itself.
        for (world::TerrainPolygon& p : terrain.polygons()) {
            if (p.vertex[0] == v || p.vertex[1] == v || p.vertex[2] == v) {
                if (s.hoverPolygon == &p)
                    s.hoverPolygon = nullptr;
                if (s.selectedPolygon == &p)
                    s.selectedPolygon = nullptr;
            }
        }
        terrain.removePolygonsUsing(v);
        // v is still in the terrain here, since removeVertex comes later, so its coordinates can
        // be logged.
        e.report(formatMessage("Vertex deleted at x %ld y%ld", logCoordinate(v->x), logCoordinate(v->y)));
        // A vertex left in a link slot would otherwise become a corner of the next polygon.
        for (world::TerrainVertex*& slot : s.linkSlots) {
            if (slot == v)
                slot = nullptr;
        }
        terrain.removeVertex(v);
        s.selectedVertex = nullptr;
        if (s.hoverVertex == v)
            s.hoverVertex = nullptr;
    }
}

void runLinkTool(Editor& e) {
    if (!e.panel.linkMode())
        return;
    EditorState& s = e.state;
    // Only a click on a vertex reaches the slots.
    if (!clicked(e) || !s.hoverVertex)
        return;
    for (world::TerrainVertex* slot : s.linkSlots) {
        if (slot == s.hoverVertex) {
            s.hoverVertex = nullptr;
            break;
        }
    }
    // The first two clicks fill slots 0 and 1. The third makes a polygon from all three with the
    // current texture, grass and state, then empties the slots for the next polygon.
    auto& slots = s.linkSlots;
    if (!slots[0]) {
        slots[0] = s.hoverVertex;
    } else if (!slots[1]) {
        slots[1] = s.hoverVertex;
    } else if (s.hoverVertex) {
        slots[2] = s.hoverVertex;
        world::TerrainPolygon* p = e.map->terrain.addPolygon(slots[0], slots[1], slots[2], s.textureIndex);
        p->grass = s.grassOn;
        p->state = s.polygonState;
        e.report(formatMessage("Polygon created from vertecies at (x %ld y%ld)(x %ld y%ld)(x %ld y%ld)",
                               logCoordinate(slots[0]->x), logCoordinate(slots[0]->y),
                               logCoordinate(slots[1]->x), logCoordinate(slots[1]->y),
                               logCoordinate(slots[2]->x), logCoordinate(slots[2]->y)));
        s.clearLinkSlots();
    }
}

void runPolygonSelectionTool(Editor& e) {
    EditorState& s = e.state;
    if (!e.panel.selectionMode()) {
        // The hovered polygon is outlined only in selection mode.
        s.hoverPolygon = nullptr;
        return;
    }
    // A click on empty space keeps the current selection.
    if (clicked(e) && s.hoverPolygon)
        s.selectedPolygon = s.hoverPolygon;
    if (deletePressed(e) && s.selectedPolygon) {
        if (s.hoverPolygon == s.selectedPolygon)
            s.hoverPolygon = nullptr;
        e.map->terrain.removePolygon(s.selectedPolygon);
        s.selectedPolygon = nullptr;
        // The one message that leaves the log's aging running.
        e.log.addLine("Polygon deleted");
    }
}

void runOverlayTool(Editor& e) {
    EditorState& s = e.state;
    // Leaving the page clears only the hover; selectTab drops the selection.
    if (!onPage(e, kPageOverlays)) {
        s.hoverOverlay = nullptr;
        return;
    }
    if (clicked(e)) {
        s.overlayDragArmed = s.selectedOverlay == s.hoverOverlay;
        s.selectedOverlay = s.hoverOverlay;
        if (!s.hoverOverlay) {
            const float x = e.pointX();
            const float y = e.pointY();
            // A new overlay goes to the layer chosen in the panel.
            world::OverlayList& layer = s.foregroundLayer ? e.map->foreground : e.map->background;
            layer.add(x, y, s.overlayImage, 0xFFFFFFFFu);
            e.report(formatMessage(s.foregroundLayer ? "New forground overlay created at x %ld y %ld"
                                                     : "New background overlay created at x %ld y %ld",
                                   logCoordinate(x), logCoordinate(y)));
        }
    }
    if (held(e)) {
        if (s.selectedOverlay && s.overlayDragArmed) {
            s.selectedOverlay->x = e.pointX();
            s.selectedOverlay->y = e.pointY();
        }
    } else {
        s.overlayDragArmed = true;
    }
    if (deletePressed(e) && s.selectedOverlay) {
        world::Overlay* o = s.selectedOverlay;
        e.report(formatMessage("Overlay deleted at x %ld y%ld", logCoordinate(o->x), logCoordinate(o->y)));
        if (s.hoverOverlay == o)
            s.hoverOverlay = nullptr;
        // Removed at once, so it is never drawn, picked or saved again, shown or not.
        if (world::OverlayList* layer = layerOf(*e.map, o)) {
            // The overlay is marked and swept at once. One found in neither list is only dropped
            // from the selection.
            o->deleted = true;
            layer->sweepDeleted();
        }
        s.selectedOverlay = nullptr;
    }
}

void runObjectTool(Editor& e) {
    if (!onPage(e, kPageObjects))
        return;
    EditorState& s = e.state;
    EditorMap& map = *e.map;
    if (clicked(e)) {
        // A click on a flag or zone only selects it. An empty spot gets a new flag for objectKind
        // 0 and a zone for any other value.
        if (!s.hoverFlag && !s.hoverZone) {
            const float x = e.pointX();
            const float y = e.pointY();
            // Never inside the ground, nor just above it.
            if (!map.terrain.findAnyPolygonAt(x, y + 5.0f)) {
                if (s.objectKind == 0)
                    world::MapObjects::settleOnGround(*map.objects.addFlag(x, y), map.terrain);
                else
                    world::MapObjects::settleOnGround(*map.objects.addZone(x, y), map.terrain);
            }
        }
        // A hovered zone wins over a hovered flag, and the other kind is cleared, so a click
        // leaves only one kind selected.
        if (s.hoverZone) {
            s.selectedZone = s.hoverZone;
            s.selectedFlag = nullptr;
        } else {
            s.selectedFlag = s.hoverFlag;
            s.selectedZone = nullptr;
        }
    }
    if (deletePressed(e) && s.selectedFlag) {
        world::Flag* f = s.selectedFlag;
        e.report(
            formatMessage("Object Flag deleted at x %ld y%ld", logCoordinate(f->x), logCoordinate(f->y)));
        if (s.hoverFlag == f)
            s.hoverFlag = nullptr;
        map.objects.removeFlag(f);
        s.selectedFlag = nullptr;
    }
    if (deletePressed(e) && s.selectedZone) {
        world::ArtilleryZone* z = s.selectedZone;
        e.report(formatMessage("Object Artillery Zone deleted at x %ld y%ld", logCoordinate(z->x),
                               logCoordinate(z->y)));
        if (s.hoverZone == z)
            s.hoverZone = nullptr;
        map.objects.removeZone(z);
        s.selectedZone = nullptr;
    }
}

}  // namespace editor
