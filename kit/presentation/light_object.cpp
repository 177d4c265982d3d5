/*
 * Keeps a lamp's glass, light source and animator in step with one on/off state. Switch is the
 * gate: it drops requests that change nothing, then passes the new state to HardSwitch or
 * SoftSwitch and on to the light and animator. A soft fade lives in member fields that onFrame
 * advances. TryInitSoftSwitch has to run before a soft lamp can glow, because Switch skips the
 * fade while no soft material is stored.
 */
#include "kit/presentation/light_object.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/render/animator.h"
#include "engine/render/light.h"
#include "engine/render/material_asset.h"
#include "engine/render/mesh_renderer.h"

namespace Torvek {

namespace {

void setLightActive(engine::Light& light, engine::GameObject& lamp, bool on) {
    // A light on its own child object goes with the object; one on the lamp
    // itself is only disabled, so the lamp keeps its hooks.
    if (&light.gameObject() == &lamp)
        light.setEnabled(on);
    else
        light.gameObject().setActive(on);
}

}  // namespace

void LightObject::onFirstFrame() {
    GlassDO::onFirstFrame();
    // Starts from the opposite state, as Switch would otherwise see no change and leave the glass
    // and light unset.
    lightIsOn_ = !EnableOnStart;
    Switch(EnableOnStart, true);
}

void LightObject::InitDamageObject() {
    GlassDO::InitDamageObject();
    lightsAnimator_.reset(gameObject().getComponent<engine::Animator>());
}

void LightObject::TryInitSoftSwitch() {
    if (!IsSoftSwitch) return;
    if (!IsInited()) InitDamageObject();
    engine::MeshRenderer* r = Renderer();
    if (!r) return;
    // Stored even when there is no glass slot to fill; ApplyGlow takes its base emission from
    // here.
    materialForSoftSwitch_ = OnLightMaterial;
    if (GlassMaterialIndex < 0) return;
    if (size_t(GlassMaterialIndex) >= materials_.size())
        materials_.resize(size_t(GlassMaterialIndex) + 1);
    materials_[size_t(GlassMaterialIndex)] = OnLightMaterial;
    r->materials = materials_;
}

void LightObject::Switch(bool value, bool forceSwitch) {
    if (!IsInited()) InitDamageObject();
    const bool v = value && !IsDead();  // a broken lamp only switches off
    if (v == lightIsOn_) return;
    lightIsOn_ = v;
    if (Renderer()) {
        if (IsSoftSwitch) {
            // Ends a fade still running the other way; a forced switch does not start a new one.
            fading_ = false;
            if (materialForSoftSwitch_) SoftSwitch(lightIsOn_, forceSwitch);
        } else if (!IsDead()) {
            HardSwitch();
        }
    }
    if (engine::Light* light = LightGO.get()) setLightActive(*light, gameObject(), v);
    if (engine::Animator* a = lightsAnimator_.get(); a && !IsDead()) a->SetBool("LightIsOn", v);
}

void LightObject::HardSwitch() {
    engine::MeshRenderer* r = Renderer();
    if (!r || GlassMaterialIndex < 0) return;
    if (size_t(GlassMaterialIndex) >= materials_.size())
        materials_.resize(size_t(GlassMaterialIndex) + 1);
    materials_[size_t(GlassMaterialIndex)] = lightIsOn_ ? OnLightMaterial : defaultGlassMaterial_;
    r->materials = materials_;
}

// The rates are fractions per second: 10 fades in over about 0.1 s, 2 fades out over about 0.5 s.
// A forced switch writes the end colour and skips the fade.
void LightObject::SoftSwitch(bool value, bool forceSwitch) {
    if (value) {
        fadeStart_ = {0, 0, 0, Intensity};
        fadeTarget_ = {Intensity, Intensity, Intensity, Intensity};
        fadeRate_ = OnSwitchSpeed;
    } else {
        fadeStart_ = {1, 1, 1, 1};
        fadeTarget_ = {0, 0, 0, 1};
        fadeRate_ = OffSwitchSpeed;
    }
    if (forceSwitch) {
        ApplyGlow(fadeTarget_);
        return;
    }
    fadeT_ = 0;
    fading_ = true;
    onFrame();  // the first step shows in the frame of the switch
}

void LightObject::onFrame() {
    if (!fading_) return;
    // Shows the current step before advancing. At rate 10 and 0.025 s frames, t runs 0, 0.25, 0.5,
    // 0.75, and the next call writes the exact target and ends the fade.
    if (fadeT_ < 1) {
        const float t = engine::mathf::clamp01(fadeT_);
        ApplyGlow({fadeStart_.r + (fadeTarget_.r - fadeStart_.r) * t,
                   fadeStart_.g + (fadeTarget_.g - fadeStart_.g) * t,
                   fadeStart_.b + (fadeTarget_.b - fadeStart_.b) * t,
                   fadeStart_.a + (fadeTarget_.a - fadeStart_.a) * t});
        if (engine::World* w = world()) fadeT_ += fadeRate_ * w->time().deltaTime;
        return;
    }
    ApplyGlow(fadeTarget_);
    fading_ = false;
}

void LightObject::ApplyGlow(const engine::Color& c) {
    // Recorded even when there is no renderer or lit material to show it.
    glow_ = c;
    engine::MeshRenderer* r = Renderer();
    const engine::MaterialAsset* lit = materialForSoftSwitch_.get();
    if (!r || !lit) return;
    // The glow scales the lit glass's own emission, so a red lamp glows red.
    const engine::Color& e = lit->emission;
    r->setEmission({e.r * c.r, e.g * c.g, e.b * c.b, 1});
}

void LightObject::DoDeath() {
    GlassDO::DoDeath();
    if (engine::Animator* a = lightsAnimator_.get()) a->SetBool("IsBroken", true);
    // Done directly, since Switch returns early when the lamp already counts as off.
    if (engine::Light* light = LightGO.get()) setLightActive(*light, gameObject(), false);
    // Its glow goes with the glass.
    Switch(false, true);
}

void LightObject::reflect(engine::Reflector& r) {
    GlassDO::reflect(r);
    r("CarLightType", CarLightType);
    r("LightGO", LightGO);
    r("OnLightMaterial", OnLightMaterial);
    r("IsSoftSwitch", IsSoftSwitch);
    r("OnSwitchSpeed", OnSwitchSpeed);
    r("OffSwitchSpeed", OffSwitchSpeed);
    r("Intensity", Intensity);
    r("EnableOnStart", EnableOnStart);
}

}  // namespace Torvek
