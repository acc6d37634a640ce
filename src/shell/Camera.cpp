#include "shell/Camera.h"

#include <algorithm>

#include "world/Terrain.h"

namespace shell {

void placeAtBattleStart(Camera& camera, const world::Terrain& terrain, int width, int height) {
    const int halfW = width / 2;
    const int halfH = height / 2;
    camera.x = terrain.maxX / 2 - static_cast<float>(halfW);
    camera.y = static_cast<float>(-height);
    // Start above the ground, not inside a hill, but never more than a screen above the terrain's
    // top: on a battlefield reaching far up, a 50 px step no longer changes a float and the climb
    // would never end. The steps are taken in double for the same reason.
    const double top = static_cast<double>(terrain.minY) - height;
    double y = camera.y;
    while (y > top && terrain.findPolygonAt(camera.x + halfW, static_cast<float>(y) + halfH, true)) {
        y = std::max(y - 50.0, top);
        camera.y = static_cast<float>(y);
    }
}

float cameraLeadFactor(int screenWidth) {
    struct Point {
        float width;
        float factor;
    };
    static constexpr Point kPoints[] = {{640.0f, 1.0f}, {800.0f, 1.65f}, {1024.0f, 4.0f}};
    const float w = static_cast<float>(screenWidth);
    if (w <= kPoints[0].width)
        return kPoints[0].factor;
    for (int i = 1; i < 3; ++i) {
        if (w <= kPoints[i].width) {
            const Point& a = kPoints[i - 1];
            const Point& b = kPoints[i];
            return a.factor + (b.factor - a.factor) * (w - a.width) / (b.width - a.width);
        }
    }
    return kPoints[2].factor;
}

void followSoldier(Camera& camera, float soldierX, float soldierY, float cursorX, float cursorY, int width,
                   int height) {
    const int halfW = width / 2;
    const int halfH = height / 2;
    const float k = cameraLeadFactor(width);
    const float targetX = soldierX - halfW + (cursorX - halfW) / k;
    const float targetY = soldierY - 32.0f - halfH + (cursorY - halfH) / k;
    camera.x = (targetX + camera.previousX) / 2.0f;
    camera.y = (targetY + camera.previousY) / 2.0f;
}

void clampCamera(Camera& camera, int width, int height, float battlefieldWidth) {
    if (camera.x < 0.0f)
        camera.x = 0.0f;
    if (camera.y + static_cast<float>(height) > 0.0f)
        camera.y = static_cast<float>(-height);
    if (camera.x + static_cast<float>(width) > battlefieldWidth - 32.0f)
        camera.x = battlefieldWidth - static_cast<float>(width) - 32.0f;
}

}  // namespace shell
