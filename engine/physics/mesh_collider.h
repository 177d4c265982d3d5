#pragma once
// A triangle mesh, for static ground and walls. Bodies that move need a
// ConvexMeshCollider instead; a mesh under a rigid body is ignored with an error.

#include "engine/physics/collider.h"

#include <cstdint>
#include <vector>

namespace engine {

class MeshCollider : public Collider {
public:
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    /// Vertices in the object's local frame (m) and three indices per triangle.
    void setMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
    /// Copies moved vertices over the old ones, keeping the triangles (no
    /// allocation when the count is unchanged); rebuilt before the next step.
    void updateVertices(const std::vector<Vec3>& vertices);

    void describeShape(ShapeDesc& out) const override;
    void reflect(Reflector& r) override;

private:
    std::vector<Vec3> vertices_;
    std::vector<uint32_t> indices_;
};

}  // namespace engine
