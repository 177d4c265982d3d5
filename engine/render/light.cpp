/*
 * Makes a light component known to the renderer's world and turns it into a plain world-space
 * light on request. Registration happens once the component is created, and position and direction
 * are read from the transform at each toLocalLight() call, so a moving object needs no update
 * here.
 */
#include "engine/render/light.h"

#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/render/render_world.h"

#include <span>

namespace engine {

inline constexpr EnumEntry<LightType> kLightTypeNames[] = {{LightType::Point, "Point"},
                                                           {LightType::Spot, "Spot"}};
inline auto enumEntries(LightType) {
    return std::span(kLightTypeNames);
}

LocalLight Light::toLocalLight() const {
    LocalLight l;
    l.type = type;
    l.position = transform().position();
    l.direction = transform().forward();
    l.color = color;
    l.intensity = intensity;
    l.range = range;
    l.spotAngle = spotAngle;
    return l;
}

void Light::onCreated() {
    // A light created without a world is not registered.
    if (World* w = world()) RenderWorld::of(*w).add(*this);
}

void Light::reflect(Reflector& r) {
    r("lightType", type)("color", color)("intensity", intensity)("range", range);
    r("spotAngle", spotAngle);
}

}  // namespace engine
