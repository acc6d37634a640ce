// The tool settings on the panel pages: vertex and background colours, texture, grass and
// state of polygons, overlay image, layer and rotation, weather, object kind and flag counts.
#include <algorithm>
#include <cmath>

#include "editor/PanelInput.h"

namespace editor {
namespace {

// Keeps applying settings to the same polygon: the panel's reset switched selection mode off.
void selectOn(Editor& e) {
    // Without a selected polygon nothing is switched, so selection mode returns only when there is
    // a polygon to apply to.
    if (e.state.selectedPolygon)
        e.panel.selectPolygons->switchedOn = true;
}

// Wraps to the opposite end, not by the overshoot: cycle(2, 1, 0, 2) gives 0 and cycle(0, -1, 0,
// 2) gives 2, which is exact for the steps of 1 used here.
int cycle(int value, int step, int low, int high) {
    value += step;
    if (value > high)
        return low;
    if (value < low)
        return high;
    return value;
}

void showTexture(Editor& e) {
    // cycle keeps textureIndex within 0..2, which bounds this index into the theme's textures.
    e.panel.texture->image = &e.assets.theme.textures[static_cast<std::size_t>(e.state.textureIndex)];
}

void showPolygonState(Editor& e) {
    const int state = e.state.polygonState;
    // Any value other than solid or hollow is labelled as fake.
    e.panel.polygonState->setLabel(state == kSolidPolygon    ? "Solid Polygon"
                                   : state == kHollowPolygon ? "Hollow Polygon"
                                                             : "Fake Polygon");
}

// One of a colour group's components by 3 per time unit, kept within 0..255.
void adjust(float& component, bool raise, float elapsed) {
    // Scaled by the frame time: an elapsed of 2 moves a component by 6; the clamp stops a held
    // button from driving it past 0 or 255.
    component += (raise ? 3.0f : -3.0f) * elapsed;
    component = std::clamp(component, 0.0f, 255.0f);
}

// An angle so large (from a battlefield file) that a turn no longer changes it is brought into
// range at once instead of looping for ever.
bool stuck(float& angle, float turn) {
    // For a float like 1e10, adding -360 gives back the same value, so the caller's loop could not
    // end. fmod brings it within 360 at once, infinity becomes 0, and a negative remainder is
    // shifted up by 360.
    if (angle + turn != angle)
        return false;
    angle = std::isfinite(angle) ? std::fmod(angle, 360.0f) : 0.0f;
    if (angle < 0.0f)
        angle += 360.0f;
    // Returning true ends the caller's loop.
    return true;
}

}  // namespace

void settingLeftClick(Editor& e, render::MenuItem* item) {
    EditorState& s = e.state;
    ToolPanel& p = e.panel;
    // Only the first matching item acts; an item matching none of them does nothing.
    if (item == p.applyColour) {
        if (s.selectedVertex)
            s.selectedVertex->colour = colourFrom(s.vertexRed, s.vertexGreen, s.vertexBlue);
    } else if (item == p.linkVertices) {
        // Link and selection modes exclude each other; entering link mode also drops the selected
        // polygon.
        p.linkVertices->switchedOn = true;
        p.selectPolygons->switchedOn = false;
        s.selectedPolygon = nullptr;
    } else if (item == p.selectPolygons) {
        p.selectPolygons->switchedOn = true;
        p.linkVertices->switchedOn = false;
    } else if (item == p.texture) {
        // The texture, grass and state items only change the value to apply; the matching Apply
        // item copies it to the selected polygon.
        s.textureIndex = cycle(s.textureIndex, 1, 0, 2);
        showTexture(e);
        selectOn(e);
    } else if (item == p.applyTexture) {
        if (s.selectedPolygon) {
            s.selectedPolygon->textureSlot = s.textureIndex;
            selectOn(e);
        }
    } else if (item == p.grass) {
        s.grassOn = !s.grassOn;
        p.grass->setLabel(s.grassOn ? "Grass On" : "Grass Off");
        selectOn(e);
    } else if (item == p.applyGrass) {
        if (s.selectedPolygon) {
            s.selectedPolygon->grass = s.grassOn;
            selectOn(e);
        }
    } else if (item == p.polygonState) {
        s.polygonState = cycle(s.polygonState, 1, 0, 2);
        showPolygonState(e);
        selectOn(e);
    } else if (item == p.applyPolygonState) {
        if (s.selectedPolygon) {
            s.selectedPolygon->state = s.polygonState;
            selectOn(e);
        }
    } else if (item == p.image) {
        // Overlay images run from 1 to 15.
        s.overlayImage = cycle(s.overlayImage, 1, 1, 15);
    } else if (item == p.layer) {
        s.foregroundLayer = !s.foregroundLayer;
        p.layer->setLabel(s.foregroundLayer ? "Forground Overlay" : "Background Overlay");
    } else if (item == p.weather) {
        // Weather alternates between 1 and 2; a 0 steps to 1.
        s.weatherType = s.weatherType + 1 > 2 ? 1 : s.weatherType + 1;
        showWeather(p, s.weatherType);
    } else if (item == p.object) {
        s.objectKind = cycle(s.objectKind, 1, 0, 1);
    } else if (item == p.alliedFlags) {
        // A left click raises a flag count with no upper limit; a right click lowers it but never
        // below 1.
        ++s.alliedFlags;
        showFlagCounts(p, s.alliedFlags, s.axisFlags);
    } else if (item == p.axisFlags) {
        ++s.axisFlags;
        showFlagCounts(p, s.alliedFlags, s.axisFlags);
    }
}

void settingRightClick(Editor& e, render::MenuItem* item) {
    EditorState& s = e.state;
    ToolPanel& p = e.panel;
    if (item == p.texture) {
        s.textureIndex = cycle(s.textureIndex, -1, 0, 2);
        showTexture(e);
        selectOn(e);
    } else if (item == p.image) {
        s.overlayImage = cycle(s.overlayImage, -1, 1, 15);
    } else if (item == p.object) {
        s.objectKind = cycle(s.objectKind, -1, 0, 1);
    } else if (item == p.alliedFlags) {
        if (s.alliedFlags > 1)
            --s.alliedFlags;
        showFlagCounts(p, s.alliedFlags, s.axisFlags);
    } else if (item == p.axisFlags) {
        if (s.axisFlags > 1)
            --s.axisFlags;
        showFlagCounts(p, s.alliedFlags, s.axisFlags);
    }
}

// `left` selects raising or turning forward, otherwise lowering or turning back; every change is
// scaled by e.elapsed.
void settingHeld(Editor& e, render::MenuItem* item, bool left) {
    EditorState& s = e.state;
    ToolPanel& p = e.panel;
    const float elapsed = e.elapsed;
    if (item == p.red || item == p.green || item == p.blue) {
        adjust(item == p.red ? s.vertexRed : item == p.green ? s.vertexGreen : s.vertexBlue, left, elapsed);
        showVertexColour(p, s.vertexRed, s.vertexGreen, s.vertexBlue);
    } else if (item == p.backgroundRed || item == p.backgroundGreen || item == p.backgroundBlue) {
        adjust(item == p.backgroundRed     ? s.backgroundRed
               : item == p.backgroundGreen ? s.backgroundGreen
                                           : s.backgroundBlue,
               left, elapsed);
        // The background colour is rebuilt from the three components on each call, so the state
        // and the panel stay in step.
        s.backgroundColour = colourFrom(s.backgroundRed, s.backgroundGreen, s.backgroundBlue);
        showBackgroundColour(p, s.backgroundRed, s.backgroundGreen, s.backgroundBlue, s.backgroundColour);
    } else if (item == p.rotate && s.selectedOverlay) {
        float& angle = s.selectedOverlay->rotation;
        if (left) {
            angle += 3.0f * elapsed;
            // Angles are wrapped back to 360 or below: 365 becomes 5, while exactly 360 is kept.
            // stuck ends the loop for angles too large for a 360 step to change.
            while (angle > 360.0f && !stuck(angle, -360.0f))
                angle -= 360.0f;
        } else {
            angle -= 3.0f * elapsed;
            // Turning back, -10 becomes 350.
            while (angle < 0.0f && !stuck(angle, 360.0f))
                angle += 360.0f;
        }
    }
}

}  // namespace editor
