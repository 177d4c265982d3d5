/*
 * Adds seven component types to the engine's shared registry in one call, each under a text name
 * that matches its class name.
 */
#include "kit/presentation/display_components.h"

#include "engine/core/component_registry.h"
#include "kit/presentation/beacon_lights.h"
#include "kit/presentation/car_lighting.h"
#include "kit/presentation/car_state_ui.h"
#include "kit/presentation/disappearing_text.h"
#include "kit/presentation/light_object.h"
#include "kit/presentation/look_at_component.h"
#include "kit/presentation/world_label.h"

namespace Torvek {

void registerDisplayComponents() {
    auto& r = engine::ComponentRegistry::instance();
    r.add<CarStateUI>("CarStateUI");
    r.add<CarLighting>("CarLighting");
    // LightObject derives from GlassDO, so the base is given as the second type.
    r.add<LightObject, GlassDO>("LightObject");
    r.add<BeaconLights>("BeaconLights");
    r.add<DisappearingText>("DisappearingText");
    r.add<LookAtComponent>("LookAtComponent");
    r.add<WorldLabel>("WorldLabel");
}

}  // namespace Torvek
