#pragma once
// A mesh resource: made by a named generator from parameters in a
// ".asset.json" file (see mesh_recipe.h), or built in code and registered
// with Resources::add(name, std::make_unique<MeshAsset>(mesh)).

#include "engine/core/asset.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_recipe.h"
#include "engine/render/terrain_mesh.h"

namespace engine {

class MeshAsset : public Asset {
public:
    MeshAsset() = default;
    explicit MeshAsset(Mesh mesh) : mesh_(std::move(mesh)) {}

    const Mesh& mesh() const { return mesh_; }
    /// For meshes changed at run time (dents); call Mesh::markChanged() after.
    Mesh& mutableMesh() { return mesh_; }
    /// The ground grid of a terrain mesh; invalid for every other kind.
    const Heightmap& heightmap() const { return heightmap_; }

    /// Loading builds the mesh once every field is read; a bad recipe is a load error.
    void reflect(Reflector& r) override;
    /// Builds from `recipe` again; empty on success, otherwise the reason.
    std::string rebuild();

    MeshRecipe recipe;

private:
    Mesh mesh_;
    Heightmap heightmap_;
};

}  // namespace engine
