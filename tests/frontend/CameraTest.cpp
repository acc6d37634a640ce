#include <gtest/gtest.h>

#include "shell/Camera.h"

using shell::Camera;

TEST(Camera, LeadFactorAtTheThreeWidthsBetweenAndBeyond) {
    struct Case {
        int width;
        float factor;
    };
    const Case cases[] = {{640, 1.0f},   {800, 1.65f}, {1024, 4.0f}, {720, 1.325f},
                          {912, 2.825f}, {320, 1.0f},  {1600, 4.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(shell::cameraLeadFactor(c.width), c.factor, 1e-5f) << c.width;
}

TEST(Camera, LeadsTowardTheCursorByTheFactorAndMovesHalfWay) {
    struct Case {
        int width, height;
        float expectedLeadX;  // cursor at the right edge, centre row
    };
    // At 1024 the view leads by a quarter of the cursor's offset, at 640 by all of it.
    const Case cases[] = {{640, 480, 320.0f}, {800, 600, 400.0f / 1.65f}, {1024, 768, 128.0f}};
    for (const Case& c : cases) {
        Camera cam;
        const float soldierX = 2000.0f, soldierY = -100.0f;
        const float restX = soldierX - c.width / 2;
        const float restY = soldierY - 32.0f - c.height / 2;
        cam.previousX = restX + c.expectedLeadX;  // already there: stays
        cam.previousY = restY;
        shell::followSoldier(cam, soldierX, soldierY, static_cast<float>(c.width), c.height / 2.0f, c.width,
                             c.height);
        EXPECT_NEAR(cam.x, restX + c.expectedLeadX, 1e-3f) << c.width;
        EXPECT_NEAR(cam.y, restY, 1e-3f);

        cam.previousX = restX + c.expectedLeadX - 100.0f;  // 100 short: covers half of it
        shell::followSoldier(cam, soldierX, soldierY, static_cast<float>(c.width), c.height / 2.0f, c.width,
                             c.height);
        EXPECT_NEAR(cam.x, restX + c.expectedLeadX - 50.0f, 1e-3f) << c.width;
    }
}

TEST(Camera, ClampsLeftGroundAndRightInThatOrder) {
    Camera cam;
    cam.x = -40.0f;
    cam.y = -100.0f;  // would show below the ground line
    shell::clampCamera(cam, 800, 600, 3000.0f);
    EXPECT_FLOAT_EQ(cam.x, 0.0f);
    EXPECT_FLOAT_EQ(cam.y, -600.0f);

    cam.x = 2500.0f;
    shell::clampCamera(cam, 800, 600, 3000.0f);
    EXPECT_FLOAT_EQ(cam.x, 3000.0f - 800.0f - 32.0f);

    // Narrower than the screen: the right clamp comes last and leaves the camera left of 0.
    cam.x = -10.0f;
    shell::clampCamera(cam, 800, 600, 500.0f);
    EXPECT_FLOAT_EQ(cam.x, 500.0f - 800.0f - 32.0f);
}
