/*
 * Adds four sound and visual effect components to the engine's shared registry, under the names
 * content uses.
 */
#include "kit/presentation/vehicle_effects_components.h"

#include "engine/core/component_registry.h"
#include "kit/presentation/car_sfx.h"
#include "kit/presentation/car_vfx.h"
#include "kit/presentation/vehicle_sfx.h"
#include "kit/presentation/vehicle_vfx.h"

namespace Torvek {

void registerVehicleEffectsComponents() {
    auto& r = engine::ComponentRegistry::instance();
    r.add<VehicleSFX>("VehicleSFX");
    r.add<CarSFX, VehicleSFX>("CarSFX");
    r.add<VehicleVFX>("VehicleVFX");
    // CarVFX derives from VehicleVFX, which is given as the second type.
    r.add<CarVFX, VehicleVFX>("CarVFX");
}

}  // namespace Torvek
