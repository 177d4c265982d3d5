#pragma once
// A mesh resource: made by a named generator from parameters in a
// ".asset.json" file (see mesh_recipe.h), or built in code and registered
// with Resources::add(name, std::make_unique<MeshAsset>(mesh)).
//
// A loaded recipe makes its mesh on the first read of it, not at load: a
// headless run never reads the meshes only drawing needs (a forest, the
// terrain's triangles), and a drawn one reads every mesh it draws before its
// first picture. What others need at load stays eager: the recipe's checks
// (a bad one is still a load error) and a terrain's heights.

#include "engine/core/asset.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_recipe.h"
#include "engine/render/terrain_mesh.h"

#include <atomic>
#include <mutex>

namespace engine {

/// The rest of a write its owner left for the mesh's next read through the
/// asset: a dented car body nobody draws is not re-shaded on every hit, and
/// one that is drawn gets the same mesh before its picture. What the owner
/// leaves must be what only such a read shows (the dents leave normals;
/// positions, bounds and revision are written at once). Only for an asset
/// one world reads, as a car's own copy of its body.
class OwedMeshWrite {
public:
    virtual void finishWrite(Mesh& mesh) = 0;

protected:
    ~OwedMeshWrite() = default;
};

class MeshAsset : public Asset {
public:
    MeshAsset() = default;
    explicit MeshAsset(Mesh mesh) : mesh_(std::move(mesh)) {}

    /// Makes a loaded recipe's mesh first if it is not made yet, and
    /// finishes a write owed to it.
    const Mesh& mesh() const;
    /// For meshes changed at run time (dents); call Mesh::markChanged() after.
    Mesh& mutableMesh();
    /// The mesh for a writer that leaves part of its write for later:
    /// `owed` finishes it on the next read of this asset (mesh, bounds,
    /// revision, another write). It must outlive the asset or finish first.
    /// A different writer's owed part is finished before.
    Mesh& meshOwing(OwedMeshWrite& owed);
    bool owesWrite() const { return owed_ != nullptr; }
    /// The ground grid of a terrain mesh; invalid for every other kind.
    const Heightmap& heightmap() const { return heightmap_; }
    /// False while a loaded recipe's mesh waits for its first read (not
    /// after its arrays were let go: its bounds are known then).
    bool meshMade() const {
        return !pending_.load(std::memory_order_acquire) ||
               released_.load(std::memory_order_acquire);
    }

    /// Lets go of the mesh's arrays when they can be made again the same
    /// way: a loaded recipe that nothing wrote to. The next read of mesh()
    /// makes them again, keeping the mesh's id and revision, so a GPU copy
    /// stays good. The bounds and revision below are kept meanwhile. Only
    /// the drawing world's thread may call it. False when they are kept.
    bool releaseArrays();
    bool arraysReleased() const { return released_.load(std::memory_order_acquire); }
    /// Of the mesh, without making it again when its arrays were let go.
    const Aabb& bounds() const;
    uint64_t revision() const;

    /// Loading checks the recipe once every field is read (a bad one is a
    /// load error) and leaves the mesh to its first read.
    void reflect(Reflector& r) override;
    /// Builds from `recipe` again, now; empty on success, otherwise the reason.
    std::string rebuild();

    MeshRecipe recipe;

private:
    void makePending() const;
    void finishOwed() const;

    mutable Mesh mesh_;
    Heightmap heightmap_;
    mutable std::atomic<bool> pending_{false};
    mutable std::atomic<bool> released_{false};  ///< pending again: its arrays were let go
    bool remakeable_ = false;                    ///< made from a recipe that passed its checks
    bool written_ = false;                       ///< handed out for writing: kept as it is
    mutable std::mutex making_;  ///< worlds on several threads may read it first together
    mutable OwedMeshWrite* owed_ = nullptr;  ///< finishes its write on the next read
};

}  // namespace engine
