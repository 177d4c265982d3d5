#pragma once
// A car's pose inverted for the drivers' look from above: the local right
// (x) and forward (z) of world points, the height dropped. It gives the
// same bits as Transform::inverseTransformPoint does for those two: the same
// terms of the full 4×4 inverse in the same order, only the rows for the
// height and the fourth coordinate are left out, which saves nearly half of
// the inverse a driver needs every step.

#include "engine/core/math.h"

namespace engine {
class Transform;
}

namespace Torvek {

class FlatFrame {
public:
    FlatFrame() = default;
    /// The frame of `t`'s pose as it is now.
    explicit FlatFrame(const engine::Transform& t);
    /// The frame of a local-to-world matrix.
    explicit FlatFrame(const engine::Mat4& localToWorld);

    /// The world point `p` in the frame's local space with y set to 0.
    engine::Vec3 toLocal(const engine::Vec3& p) const {
        return engine::Vec3((x_[0] * p.x + x_[1] * p.y) + (x_[2] * p.z + x_[3]), 0.0f,
                            (z_[0] * p.x + z_[1] * p.y) + (z_[2] * p.z + z_[3]));
    }

private:
    // The inverse's first and third rows, by column.
    float x_[4] = {1, 0, 0, 0};
    float z_[4] = {0, 0, 1, 0};
};

}  // namespace Torvek
