#pragma once
// Glass: a damageable part that shatters at death, swapping to a broken
// material (or vanishing), releasing shards and a sound.

#include "kit/vehicle/damageable_object.h"

#include <vector>

namespace engine {
class MaterialAsset;
class ParticleEmitter;
class AudioClipAsset;
}  // namespace engine

namespace Torvek {

class GlassDO : public DamageableObject {
public:
    engine::Ref<engine::MaterialAsset> BrokenGlassMaterial;  ///< optional
    engine::Ref<engine::ParticleEmitter> ShardsParticles;    ///< optional
    int GlassMaterialIndex = 0;                              ///< the renderer's glass slot
    engine::Ref<engine::AudioClipAsset> DestroyClip;         ///< optional

    engine::MeshRenderer* Renderer() const { return renderer_.get(); }
    engine::MaterialAsset* DefaultGlassMaterial() const { return defaultGlassMaterial_.get(); }

    void InitDamageObject() override;
    void reflect(engine::Reflector& r) override;

protected:
    void DoDeath() override;

    engine::Ref<engine::MeshRenderer> renderer_;
    std::vector<engine::Ref<engine::MaterialAsset>> materials_;
    engine::Ref<engine::MaterialAsset> defaultGlassMaterial_;
};

}  // namespace Torvek
