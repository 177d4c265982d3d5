#include "engine/render/mesh_asset.h"

#include "engine/core/reflect.h"

namespace engine {

void MeshAsset::reflect(Reflector& r) {
    recipe.reflect(r);
    if (!r.loading()) return;
    if (std::string why = rebuild(); !why.empty()) r.context().error(r.pointer(), why);
}

std::string MeshAsset::rebuild() {
    heightmap_ = Heightmap{};
    return recipe.build(mesh_, heightmap_);
}

}  // namespace engine
