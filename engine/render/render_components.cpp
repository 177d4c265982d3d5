/*
 * Ties the names used in content to the engine's render types, components in the shared
 * ComponentRegistry and assets through Resources. Content that uses these names can be resolved
 * only after this has run.
 */
#include "engine/render/render_components.h"

#include "engine/core/component_registry.h"
#include "engine/core/resources.h"
#include "engine/render/animator.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material_asset.h"
#include "engine/render/mesh_asset.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/scene_environment.h"
#include "engine/render/trail_renderer.h"

namespace engine {

void registerRenderComponents() {
    ComponentRegistry& c = ComponentRegistry::instance();
    c.add<MeshRenderer>("MeshRenderer");
    c.add<Camera>("Camera");
    c.add<Light>("Light");
    c.add<SceneEnvironment>("SceneEnvironment");
    c.add<Animator>("Animator");
    c.add<ParticleEmitter>("ParticleEmitter");
    c.add<TrailRenderer>("TrailRenderer");
    // Assets go by shorter names than their classes: MeshAsset is "Mesh" and MaterialAsset is
    // "Material".
    Resources::registerAssetType<MeshAsset>("Mesh");
    Resources::registerAssetType<MaterialAsset>("Material");
}

}  // namespace engine
