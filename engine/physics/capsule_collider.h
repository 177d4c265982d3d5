#pragma once

#include "engine/physics/collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    void setRadius(float r);
    float height() const { return height_; }
    void setHeight(float h);
    /// Axis of the capsule: 0 x, 1 y, 2 z.
    int direction() const { return direction_; }
    void setDirection(int axis);
    const Vec3& center() const { return center_; }
    void setCenter(const Vec3& c);

    void describeShape(ShapeDesc& out) const override;
    void reflect(Reflector& r) override;

private:
    float radius_ = 0.5f;  ///< m
    float height_ = 2.0f;  ///< m, end to end including the caps
    int direction_ = 1;
    Vec3 center_{0, 0, 0};  ///< m, local
};

}  // namespace engine
