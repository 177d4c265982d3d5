#include "kit/presentation/display_components.h"

#include "engine/core/component_registry.h"
#include "kit/presentation/car_lighting.h"
#include "kit/presentation/car_state_ui.h"
#include "kit/presentation/light_object.h"

namespace Torvek {

void registerDisplayComponents() {
    auto& r = engine::ComponentRegistry::instance();
    r.add<CarStateUI>("CarStateUI");
    r.add<CarLighting>("CarLighting");
    r.add<LightObject, GlassDO>("LightObject");
}

}  // namespace Torvek
