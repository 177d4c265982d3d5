#pragma once
// How the chase camera frames a car towing a trailer: the box the whole rig
// fills, and how far the view has to move out along its preset direction
// for that box to fit in the picture.

#include "engine/core/math.h"
#include "engine/render/aabb.h"

namespace Torvek {

struct CameraFraming {
    /// The car and its trailer straight behind it, in the car's own space:
    /// the trailer's length hangs off the car's tail, as wide and tall as
    /// the wider and taller of the two, both standing on the car's floor.
    static engine::Aabb RigBox(const engine::Aabb& carBounds, const engine::Aabb& trailerBounds);
    /// The least factor ≥ 1 (at most kMaxScale) by which the view position
    /// `viewPosition`, turned by `viewRotation`, both relative to the box's
    /// centre, must move out for every corner of a box of half-size
    /// `extents` round that centre to lie within `fill` of the picture's
    /// half-height and half-width. `fov` is the vertical field of view in
    /// degrees, `aspect` width over height.
    static float FitScale(const engine::Vec3& extents, const engine::Vec3& viewPosition,
                          const engine::Quat& viewRotation, float fov, float aspect, float fill);

    static constexpr float kMaxScale = 4;
};

}  // namespace Torvek
