/*
 * Holds a sphere's radius and local centre; the setters change them, and describeShape hands them
 * on to whoever builds the collision shape.
 */
#pragma once

#include "engine/physics/collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void setRadius(float r);
    const Vec3& center() const { return center_; }
    void setCenter(const Vec3& c);

    void describeShape(ShapeDesc& out) const override;
    void reflect(Reflector& r) override;

private:
    float radius_ = 0.5f;   ///< m
    Vec3 center_{0, 0, 0};  ///< m, local
};

}  // namespace engine
