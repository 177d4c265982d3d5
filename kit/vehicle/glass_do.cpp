/*
 * Changes a pane's look when it dies. InitDamageObject, reached through the base class's
 * onCreated, hides the shards and copies the renderer's material list; DoDeath, called by the base
 * class from SetDamage or Kill, edits that copy and hands it back to the renderer.
 */
#include "kit/vehicle/glass_do.h"

#include "engine/audio/audio_clip_asset.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/render/material_asset.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_emitter.h"

namespace Torvek {

void GlassDO::InitDamageObject() {
    // Tested before the base call, which sets the flag; the other way round the setup below would
    // always be skipped.
    if (IsInited()) return;
    DamageableObject::InitDamageObject();
    if (ShardsParticles) ShardsParticles->gameObject().setActive(false);
    renderer_.reset(gameObject().getComponent<engine::MeshRenderer>());
    if (engine::MeshRenderer* r = renderer_.get()) {
        materials_ = r->materials;
        // A slot past the renderer's list has no glass to swap; it stays empty.
        if (GlassMaterialIndex >= 0 && size_t(GlassMaterialIndex) < materials_.size())
            defaultGlassMaterial_ = materials_[size_t(GlassMaterialIndex)];
    }
}

void GlassDO::DoDeath() {
    DamageableObject::DoDeath();
    if (engine::MeshRenderer* r = renderer_.get()) {
        // A negative index names no slot, so the whole renderer is switched off even when a broken
        // material is set.
        if (BrokenGlassMaterial && GlassMaterialIndex >= 0) {
            // Index 3 on a list of 2 grows it to 4 and leaves slot 2 empty.
            if (size_t(GlassMaterialIndex) >= materials_.size())
                materials_.resize(size_t(GlassMaterialIndex) + 1);
            materials_[size_t(GlassMaterialIndex)] = BrokenGlassMaterial;
            r->materials = materials_;
        } else {
            r->setEnabled(false);
        }
    }
    if (engine::ParticleEmitter* shards = ShardsParticles.get()) {
        shards->gameObject().setActive(true);
        shards->play();
    }
    if (DestroyClip)
        if (engine::World* w = world())
            engine::AudioSource::PlayClipAtPoint(*w, DestroyClip.get(), transform().position(),
                                                 1.0f);
}

void GlassDO::reflect(engine::Reflector& r) {
    DamageableObject::reflect(r);
    r("BrokenGlassMaterial", BrokenGlassMaterial);
    r("ShardsParticles", ShardsParticles);
    r("GlassMaterialIndex", GlassMaterialIndex);
    r("DestroyClip", DestroyClip);
}

}  // namespace Torvek
