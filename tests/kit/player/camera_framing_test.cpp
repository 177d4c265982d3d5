#include "kit/player/camera_framing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Quat;
using engine::Vec3;
using Torvek::CameraFraming;

// The corner of `extents` that sits worst in a view at `view` turned by
// `rotation`: the largest of |y|/z over tan(half fov) and |x|/z over the
// same times the aspect. At most 1 means the box is in the picture.
float worstCorner(Vec3 extents, Vec3 view, Quat rotation, float fov, float aspect) {
    const float t = std::tan(glm::radians(fov) * 0.5f);
    float worst = 0;
    for (int i = 0; i < 8; ++i) {
        const Vec3 c{(i & 1) ? extents.x : -extents.x, (i & 2) ? extents.y : -extents.y,
                     (i & 4) ? extents.z : -extents.z};
        const Vec3 q = engine::rot::inverse(rotation) * (c - view);
        if (q.z <= 0) return 1e9f;
        worst = std::max({worst, std::abs(q.y) / (q.z * t), std::abs(q.x) / (q.z * t * aspect)});
    }
    return worst;
}

TEST(CameraFraming, TheViewMovesOutJustFarEnoughToFitTheBox) {
    const Quat tenDown = engine::rot::angleAxis(10, engine::vec::right);
    struct Case {
        const char* what;
        Vec3 extents, view;
        float fill, scaleAtLeast, scaleAtMost;
    };
    const Case cases[] = {
        {"a car alone already fits", {0.9f, 0.7f, 2.2f}, {0, 2.2f, -8}, 0.85f, 1, 1},
        {"car and trailer, near chase view", {1.0f, 0.8f, 4.3f}, {0, 2.2f, -5.5f}, 0.85f, 1.3f, 3},
        {"a tighter fill needs more room", {1.0f, 0.8f, 4.3f}, {0, 2.2f, -5.5f}, 0.5f, 1.6f, 4},
        {"a road train stops at the limit", {1.0f, 2.0f, 60}, {0, 2.2f, -5.5f}, 0.85f, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float s =
            CameraFraming::FitScale(c.extents, c.view, tenDown, 60, 16.0f / 9.0f, c.fill);
        EXPECT_GE(s, c.scaleAtLeast);
        EXPECT_LE(s, c.scaleAtMost);
        if (s < CameraFraming::kMaxScale) {
            EXPECT_LE(worstCorner(c.extents, c.view * s, tenDown, 60, 16.0f / 9.0f), c.fill);
            // One step less would not do, unless no step was needed.
            if (s > 1) {
                EXPECT_GT(worstCorner(c.extents, c.view * (s - 0.05f), tenDown, 60, 16.0f / 9.0f),
                          c.fill);
            }
        }
    }
}

TEST(CameraFraming, TheTrailerHangsOffTheCarsTailAtItsOwnLength) {
    const engine::Aabb car = engine::Aabb::fromCenterExtents({0, 0.6f, 0.1f}, {0.9f, 0.7f, 2.2f});
    const engine::Aabb trailer = engine::Aabb::fromCenterExtents({0, 0.9f, 0}, {1.1f, 0.9f, 1.8f});
    const engine::Aabb rig = CameraFraming::RigBox(car, trailer);
    EXPECT_FLOAT_EQ(rig.max.z, 2.3f);
    EXPECT_FLOAT_EQ(rig.min.z, -2.1f - 3.6f);
    EXPECT_FLOAT_EQ(rig.min.x, -1.1f);
    EXPECT_FLOAT_EQ(rig.max.x, 1.1f);
    EXPECT_NEAR(rig.min.y, -0.1f, 1e-6f);
    EXPECT_NEAR(rig.max.y, -0.1f + 1.8f, 1e-6f);
}

}  // namespace
