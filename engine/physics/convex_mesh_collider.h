#pragma once
// A convex hull around a point cloud, for moving bodies.

#include "engine/physics/collider.h"

#include <vector>

namespace engine {

class ConvexMeshCollider : public Collider {
public:
    const std::vector<Vec3>& points() const { return points_; }
    /// Points in the object's local frame, m; the hull of at least four.
    void setPoints(std::vector<Vec3> points);
    /// Copies new points over the old ones (no allocation when the count is
    /// unchanged); the hull is rebuilt before the next step.
    void updatePoints(const std::vector<Vec3>& points);

    void describeShape(ShapeDesc& out) const override;
    void reflect(Reflector& r) override;

private:
    std::vector<Vec3> points_;
};

}  // namespace engine
