#pragma once
// Registers the render components (MeshRenderer, Camera, Light,
// SceneEnvironment, ParticleEmitter, TrailRenderer) and the Mesh and
// Material asset types under their content names. Safe to call twice.

namespace engine {

void registerRenderComponents();

}  // namespace engine
