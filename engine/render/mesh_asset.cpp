#include "engine/render/mesh_asset.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"

namespace engine {

void MeshAsset::reflect(Reflector& r) {
    recipe.reflect(r);
    if (!r.loading()) return;
    std::lock_guard lock(making_);
    mesh_.clear();
    heightmap_ = Heightmap{};
    if (std::string why = recipe.check(); !why.empty()) {
        pending_.store(false, std::memory_order_release);
        r.context().error(r.pointer(), why);
        return;
    }
    recipe.buildHeights(heightmap_);
    pending_.store(true, std::memory_order_release);
}

const Mesh& MeshAsset::mesh() const {
    if (pending_.load(std::memory_order_acquire)) makePending();
    return mesh_;
}

Mesh& MeshAsset::mutableMesh() {
    if (pending_.load(std::memory_order_acquire)) makePending();
    return mesh_;
}

void MeshAsset::makePending() const {
    std::lock_guard lock(making_);
    if (!pending_.load(std::memory_order_relaxed)) return;
    // The recipe passed its checks at load; what is left to fail is the
    // generator's own output, which leaves the mesh empty.
    if (std::string why = recipe.buildMesh(mesh_, heightmap_); !why.empty())
        Log::error("Mesh {0} could not be made: {1}", name(), why);
    pending_.store(false, std::memory_order_release);
}

std::string MeshAsset::rebuild() {
    std::lock_guard lock(making_);
    pending_.store(false, std::memory_order_release);
    heightmap_ = Heightmap{};
    return recipe.build(mesh_, heightmap_);
}

}  // namespace engine
