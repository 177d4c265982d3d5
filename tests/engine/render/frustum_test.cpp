/*
 * Checks which boxes a camera's frustum keeps or culls, and the bounding-box arithmetic that this
 * relies on. The tests build a Frustum from camera settings and an aspect ratio, then ask about
 * small boxes at chosen places, with the view level, turned, pitched or very wide. The camera
 * looks along +z when unrotated, and a box counts as visible as soon as part of it is inside.
 */
#include "engine/render/frustum.h"
#include "engine/render/camera_settings.h"

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

namespace engine {
namespace {

// The box reaches 0.5 each way from c, which decides the border cases: centred at z = 199.8 it
// spans 199.3 to 200.3 and crosses a far plane at 200.
Aabb unitBoxAt(const glm::vec3& c) {
    return Aabb::fromCenterExtents(c, glm::vec3(0.5f));
}

TEST(Frustum, CullsBoxesAroundACamera) {
    CameraSettings cam;
    cam.position = {0.0f, 1.0f, 0.0f};
    cam.fieldOfView = 60.0f;
    cam.nearClip = 0.3f;
    cam.farClip = 200.0f;
    const Frustum f = Frustum::fromCamera(cam, 16.0f / 9.0f);
    struct Case {
        const char* name;
        glm::vec3 centre;
        bool visible;
    };
    // The camera is at y = 1, so the level cases use that height. At 10 ahead the view reaches 10
    // · tan 30° ≈ 5.8 up and down. The near case spans z from -0.3 to 0.7, across the near plane
    // at 0.3.
    const Case cases[] = {
        {"ahead", {0, 1, 10}, true},
        {"behind", {0, 1, -10}, false},
        {"far left", {-40, 1, 10}, false},
        {"left edge", {-10, 1, 10}, true},  // tan(53.1°/2·16/9-ish) reaches x ≈ 10.3 at 10 m
        {"far right", {40, 1, 10}, false},
        {"above", {0, 30, 10}, false},
        {"below", {0, -30, 10}, false},
        {"past far", {0, 1, 210}, false},
        {"straddles near", {0, 1, 0.2f}, true},
        {"just inside far", {0, 1, 199.8f}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.isVisible(unitBoxAt(c.centre)), c.visible) << c.name;
    }
    EXPECT_FALSE(f.isVisible(Aabb{})) << "an empty box is never visible";
}

TEST(Frustum, FollowsTheCameraRotation) {
    CameraSettings cam;
    // A quarter turn about y looks along +x in the game's frame.
    cam.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    const Frustum f = Frustum::fromCamera(cam, 1.0f);
    EXPECT_TRUE(f.isVisible(unitBoxAt({10, 0, 0})));
    EXPECT_FALSE(f.isVisible(unitBoxAt({-10, 0, 0})));
    EXPECT_FALSE(f.isVisible(unitBoxAt({0, 0, 10})));
    // Left-handed: looking along +x, +z is on the left. A camera pitched down
    // (positive rotation about x turns +z towards -y) sees below.
    CameraSettings down;
    // The view now points along (0, -0.87, 0.5), 60° below level. The box at (0, -10, 5) lies
    // about 63° below, close to the axis; its mirror image above is far outside.
    down.rotation = glm::angleAxis(glm::radians(60.0f), glm::vec3(1, 0, 0));
    const Frustum fd = Frustum::fromCamera(down, 1.0f);
    EXPECT_TRUE(fd.isVisible(unitBoxAt({0, -10, 5})));
    EXPECT_FALSE(fd.isVisible(unitBoxAt({0, 10, 5})));
}

TEST(Frustum, TransformsLocalBoundsByTheModelMatrix) {
    CameraSettings cam;
    const Frustum f = Frustum::fromCamera(cam, 1.0f);
    const Aabb local = unitBoxAt({0, 0, 0});
    const glm::mat4 ahead = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 20));
    const glm::mat4 behind = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -20));
    EXPECT_TRUE(f.isVisible(local, ahead));
    EXPECT_FALSE(f.isVisible(local, behind));
    // A long thin box rotated into view is caught by its rotated bounds.
    const Aabb rod = Aabb::fromCenterExtents({20, 0, 0}, {20, 0.1f, 0.1f});
    // The rod runs from x = 0 to 40, off to the side. Turning by -90° about y takes +x to +z, so
    // it then lies straight ahead; moving the box without rotating its extents would miss it.
    const glm::mat4 turn = glm::mat4_cast(glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 1, 0)));
    EXPECT_FALSE(f.isVisible(rod, glm::mat4(1.0f)));
    EXPECT_TRUE(f.isVisible(rod, turn));
}

TEST(Frustum, WideCullingAngleSeesAlmostEverythingAhead) {
    // A camera culling with a 179° field sees far off to the side.
    CameraSettings cam;
    cam.fieldOfView = 179.0f;
    const Frustum f = Frustum::fromCamera(cam, 16.0f / 9.0f);
    // At z = 2 a height of 50 is about 87.7° up, inside the half angle of 89.5°. Even this wide,
    // what lies behind stays culled.
    EXPECT_TRUE(f.isVisible(unitBoxAt({0, 50, 2})));
    EXPECT_FALSE(f.isVisible(unitBoxAt({0, 0, -5})));
}

TEST(Aabb, TransformedHoldsAllCorners) {
    const Aabb b = Aabb::fromCenterExtents({1, 2, 3}, {1, 0.5f, 2});
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(5, 0, 0)) *
                        glm::mat4_cast(glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 1, 0))));
    const Aabb t = b.transformed(m);
    for (int i = 0; i < 8; ++i) {
        // Each bit of i picks max or min on one axis: i = 5 gives max x, min y, max z, which is
        // (2, 1.5, 5). The 1e-4 margin below absorbs rounding in the two matrix paths.
        const glm::vec3 corner(i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y,
                               i & 4 ? b.max.z : b.min.z);
        const glm::vec3 p = glm::vec3(m * glm::vec4(corner, 1.0f));
        EXPECT_TRUE(glm::all(glm::greaterThanEqual(p, t.min - 1e-4f)) &&
                    glm::all(glm::lessThanEqual(p, t.max + 1e-4f)))
            << "corner " << i;
    }
    // Distance is zero inside the box; from z = 8 to its face at z = 5 it is 3.
    EXPECT_FLOAT_EQ(b.distanceTo({1, 2, 3}), 0.0f);
    EXPECT_FLOAT_EQ(b.distanceTo({1, 2, 8}), 3.0f);
}

}  // namespace
}  // namespace engine
