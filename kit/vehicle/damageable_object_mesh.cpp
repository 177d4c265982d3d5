// The part's mesh, found lazily, and the centre of its vertices, which the
// collision damage measures distances to.

#include "engine/core/game_object.h"
#include "engine/render/mesh_asset.h"
#include "engine/render/mesh_renderer.h"
#include "kit/vehicle/damageable_object.h"

namespace Torvek {

engine::MeshRenderer* DamageableObject::PartMesh() {
    if (!partMeshSearched_) {
        partMeshSearched_ = true;
        partMesh_.reset(gameObject().getComponent<engine::MeshRenderer>());
    }
    return partMesh_.get();
}

engine::Vec3 DamageableObject::LocalCenterPoint() {
    engine::MeshRenderer* r = PartMesh();
    if (!r) return engine::vec::zero;
    if (!localCenterPoint_) {
        engine::Vec3 sum(0);
        const engine::MeshAsset* asset = r->mesh.get();
        const auto* positions = asset ? &asset->mesh().positions : nullptr;
        if (positions && !positions->empty()) {
            for (const engine::Vec3& p : *positions) sum += p;
            sum /= float(positions->size());
        }
        localCenterPoint_ = sum;
    }
    return *localCenterPoint_;
}

}  // namespace Torvek
