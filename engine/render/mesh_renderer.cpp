/*
 * Resolves the material and world box a renderer is drawn with, and adds the renderer to its
 * world's RenderWorld on creation.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/render/material_asset.h"
#include "engine/render/mesh_asset.h"
#include "engine/render/render_world.h"

namespace engine {

const Material* MeshRenderer::materialFor(uint32_t submesh) const {
    if (materials.empty()) return nullptr;
    // With two materials, submesh 5 uses slot 1. An empty slot inside the list gives null and does
    // not fall back to a neighbour.
    const size_t slot = std::min<size_t>(submesh, materials.size() - 1);
    const MaterialAsset* m = materials[slot].get();
    return m ? &m->material() : nullptr;
}

void MeshRenderer::setMaterial(size_t slot, MaterialAsset* material) {
    // Growing a one-entry list to reach slot 3 leaves slots 1 and 2 empty: submeshes 1 and 2,
    // until then served by slot 0, now get null.
    if (slot >= materials.size()) materials.resize(slot + 1);
    materials[slot].reset(material);
}

MaterialAsset* MeshRenderer::material(size_t slot) const {
    return slot < materials.size() ? materials[slot].get() : nullptr;
}

Aabb MeshRenderer::worldBounds() const {
    const MeshAsset* m = mesh.get();
    // Without making again a mesh whose arrays were let go after merging.
    if (!m || m->bounds().empty()) return {};
    return m->bounds().transformed(transform().localToWorld());
}

void MeshRenderer::onCreated() {
    if (World* w = world()) RenderWorld::of(*w).add(*this);
}

void MeshRenderer::reflect(Reflector& r) {
    r("mesh", mesh)("materials", materials)("castShadows", castShadows);
    r("receiveShadows", receiveShadows)("dynamic", dynamic);
}

}  // namespace engine
