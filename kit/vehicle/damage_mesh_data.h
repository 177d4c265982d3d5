#pragma once
// One deformable mesh of a car body: the car's own mesh instance, the
// working copy of its vertices, and the mesh collider that follows it.

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/aabb.h"
#include "kit/vehicle/dent_region.h"

#include <vector>

namespace engine {
class Collider;
class MeshAsset;
class Transform;
}  // namespace engine

namespace Torvek {

/// Vertices per box of DamageMeshData::Blocks.
inline constexpr size_t kDentBlock = 32;

struct DamageMeshData {
    engine::Ref<engine::Transform> Transform;
    engine::Ref<engine::Collider>
        MeshShape;                        ///< mesh or convex collider kept in step, may be empty
    bool Damaged = false;                 ///< dented since the last write-back
    std::vector<engine::Vec3> Verts;      ///< m, working copy in the mesh's local space
    engine::Ref<engine::MeshAsset> Mesh;  ///< owned by this car's damage controller
    std::vector<engine::Vec3> RestVerts;  ///< m, the vertices before any dent
    DentRegion Region;                    ///< what the dents moved since the last write-back
    /// m, a box around each run of kDentBlock vertices of Verts (mesh space),
    /// so a dent skips the runs it cannot reach.
    std::vector<engine::Aabb> Blocks;
};

}  // namespace Torvek
