#pragma once
// The battle camera: the world point shown at the screen's top-left corner.

namespace world {
class Terrain;
}

namespace shell {

struct Camera {
    float x = 0.0f;
    float y = 0.0f;
    float previousX = 0.0f;  // where this frame's camera update started
    float previousY = 0.0f;

    void remember() {
        previousX = x;
        previousY = y;
    }
};

// The view a battle starts from: the middle of the battlefield with the screen's bottom on the
// ground line, raised in steps of 50 px until the screen centre is out of solid ground.
void placeAtBattleStart(Camera& camera, const world::Terrain& terrain, int width, int height);

// How strongly the view leads toward the cursor: the cursor's offset from the screen centre is
// divided by this. Fixed at 640, 800 and 1024 pixels; linear between them, held beyond.
float cameraLeadFactor(int screenWidth);

// Moves half-way from the remembered position toward the view that centres the soldier
// (32 px above his feet) shifted toward the cursor.
void followSoldier(Camera& camera, float soldierX, float soldierY, float cursorX, float cursorY, int width,
                   int height);

// Keeps the view right of x = 0, above the ground line and left of the battlefield's end, in
// that order: on a battlefield narrower than the screen the right edge wins.
void clampCamera(Camera& camera, int width, int height, float battlefieldWidth);

}  // namespace shell
