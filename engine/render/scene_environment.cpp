/*
 * Registers the component with its world's RenderWorld on creation, and lists its sun, fog, sky
 * and night settings for a Reflector under flat names.
 */
#include "engine/render/scene_environment.h"

#include "engine/core/reflect.h"
#include "engine/render/render_world.h"

namespace engine {

void SceneEnvironment::onCreated() {
    // Without a world there is nothing to register with, so the component is left out.
    if (World* w = world()) RenderWorld::of(*w).add(*this);
}

void SceneEnvironment::reflect(Reflector& r) {
    SunLight& s = environment.sun;
    r("sunDirection", s.direction)("sunColor", s.color)("sunIntensity", s.intensity);
    r("ambientSky", s.ambientSky)("ambientGround", s.ambientGround)("shadows", s.shadows);
    r("shadowStrength", s.shadowStrength);
    Fog& f = environment.fog;
    r("fog", f.enabled)("fogColor", f.color)("fogStart", f.start)("fogEnd", f.end);
    SkyGradient& k = environment.sky;
    r("skyTop", k.top)("skyHorizon", k.horizon)("skyBottom", k.bottom);
    r("sunDiscSize", k.sunDiscSize);
    r("night", environment.night);
}

}  // namespace engine
