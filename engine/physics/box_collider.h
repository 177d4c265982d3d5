#pragma once

#include "engine/physics/collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    const Vec3& size() const { return size_; }
    void setSize(const Vec3& s);
    const Vec3& center() const { return center_; }
    void setCenter(const Vec3& c);

    void describeShape(ShapeDesc& out) const override;
    void reflect(Reflector& r) override;

private:
    Vec3 size_{1, 1, 1};    ///< m, edge lengths before the object's scale
    Vec3 center_{0, 0, 0};  ///< m, local
};

}  // namespace engine
