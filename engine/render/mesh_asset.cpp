/*
 * Puts off making a recipe's mesh until it is first read, and again after its arrays are let go.
 * Loading checks the recipe, makes the heights and sets pending_; the next read sees the flag,
 * makes the mesh under making_ and clears it. Letting go sets released_ beside pending_, which
 * sends that read down the path that refills the arrays and keeps id and revision. An owed write
 * is finished once the mesh is made, before the caller gets it.
 */
#include "engine/render/mesh_asset.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"

namespace engine {

void MeshAsset::reflect(Reflector& r) {
    recipe.reflect(r);
    if (!r.loading()) return;
    std::lock_guard lock(making_);
    owed_ = nullptr;  // the mesh is made anew
    mesh_.clear();
    heightmap_ = Heightmap{};
    released_.store(false, std::memory_order_release);
    remakeable_ = false;
    if (std::string why = recipe.check(); !why.empty()) {
        pending_.store(false, std::memory_order_release);
        r.context().error(r.pointer(), why);
        return;
    }
    recipe.buildHeights(heightmap_);
    remakeable_ = true;
    pending_.store(true, std::memory_order_release);
}

const Mesh& MeshAsset::mesh() const {
    // The acquire pairs with the release store that ends makePending(), so a thread that finds the
    // flag clear also sees the finished arrays without taking the lock.
    if (pending_.load(std::memory_order_acquire)) makePending();
    if (owed_) finishOwed();
    return mesh_;
}

Mesh& MeshAsset::mutableMesh() {
    if (pending_.load(std::memory_order_acquire)) makePending();
    if (owed_) finishOwed();
    written_ = true;
    return mesh_;
}

Mesh& MeshAsset::meshOwing(OwedMeshWrite& owed) {
    if (pending_.load(std::memory_order_acquire)) makePending();
    if (owed_ && owed_ != &owed) finishOwed();
    written_ = true;
    owed_ = &owed;
    return mesh_;
}

void MeshAsset::finishOwed() const {
    // Cleared first: the writer may read the mesh back while it finishes.
    OwedMeshWrite* owed = owed_;
    owed_ = nullptr;
    owed->finishWrite(mesh_);
}

void MeshAsset::makePending() const {
    std::lock_guard lock(making_);
    // A thread that waited for the lock may find the mesh already made.
    if (!pending_.load(std::memory_order_relaxed)) return;
    if (released_.load(std::memory_order_relaxed)) {
        // The same recipe over the same heights makes the same arrays.
        Mesh again;
        if (std::string why = recipe.buildMesh(again, heightmap_); !why.empty())
            Log::error("Mesh {0} could not be made again: {1}", name(), why);
        mesh_.restoreCpuCopy(std::move(again));
        released_.store(false, std::memory_order_release);
        pending_.store(false, std::memory_order_release);
        return;
    }
    // The recipe passed its checks at load; what is left to fail is the
    // generator's own output, which leaves the mesh empty.
    if (std::string why = recipe.buildMesh(mesh_, heightmap_); !why.empty())
        Log::error("Mesh {0} could not be made: {1}", name(), why);
    pending_.store(false, std::memory_order_release);
}

std::string MeshAsset::rebuild() {
    std::lock_guard lock(making_);
    owed_ = nullptr;  // the mesh is made anew
    pending_.store(false, std::memory_order_release);
    released_.store(false, std::memory_order_release);
    heightmap_ = Heightmap{};
    std::string why = recipe.build(mesh_, heightmap_);
    remakeable_ = why.empty();
    return why;
}

bool MeshAsset::releaseArrays() {
    std::lock_guard lock(making_);
    if (!remakeable_ || written_ || pending_.load(std::memory_order_relaxed)) return false;
    mesh_.releaseCpuCopy();
    // Set before pending_, so that meshMade(), on seeing pending_ true, also sees released_ true
    // and does not report the mesh unmade.
    released_.store(true, std::memory_order_release);
    pending_.store(true, std::memory_order_release);
    return true;
}

const Aabb& MeshAsset::bounds() const {
    // Calling mesh() on a released asset would make its arrays again. Such an asset owes no write,
    // as meshOwing() sets written_, which bars release.
    return released_.load(std::memory_order_acquire) ? mesh_.bounds() : mesh().bounds();
}

uint64_t MeshAsset::revision() const {
    return released_.load(std::memory_order_acquire) ? mesh_.revision() : mesh().revision();
}

}  // namespace engine
