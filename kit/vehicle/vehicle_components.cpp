/*
 * Gives the component registry a name for each of the kit's component classes, so that they can be
 * referred to by string. The calls name a base class where one applies, and bases come before the
 * classes derived from them.
 */
#include "kit/vehicle/vehicle_components.h"

#include "engine/core/component_registry.h"
#include "kit/vehicle/bike_wheel.h"
#include "kit/vehicle/car_controller.h"
#include "kit/vehicle/damageable_object.h"
#include "kit/vehicle/detachable_object.h"
#include "kit/vehicle/glass_do.h"
#include "kit/vehicle/ground_detection.h"
#include "kit/vehicle/moveable_do.h"
#include "kit/vehicle/object_ground_entity.h"
#include "kit/vehicle/set_comrb.h"
#include "kit/vehicle/terrain_ground_entity.h"
#include "kit/vehicle/trailer_controller.h"
#include "kit/vehicle/vehicle_controller.h"
#include "kit/vehicle/vehicle_damage_controller.h"
#include "kit/vehicle/wheel.h"

namespace Torvek {

// Adds to the one shared registry instance. A new component class needs its own line here.
void registerVehicleComponents() {
    auto& r = engine::ComponentRegistry::instance();
    r.add<VehicleController>("VehicleController");
    // The second template argument names the registered base; keep it in step with the class
    // declaration.
    r.add<CarController, VehicleController>("CarController");
    r.add<DamageableObject>("DamageableObject");
    r.add<MoveableDO, DamageableObject>("MoveableDO");
    // Continues a chain: BikeWheel builds on Wheel, Wheel on MoveableDO, and MoveableDO on
    // DamageableObject.
    r.add<Wheel, MoveableDO>("Wheel");
    r.add<BikeWheel, Wheel>("BikeWheel");
    r.add<GlassDO, DamageableObject>("GlassDO");
    // The two ground entities name no base here; their common parent IGroundEntity is abstract and
    // has no entry of its own.
    r.add<ObjectGroundEntity>("ObjectGroundEntity");
    r.add<TerrainGroundEntity>("TerrainGroundEntity");
    r.add<GroundDetection>("GroundDetection");
    r.add<VehicleDamageController>("VehicleDamageController");
    r.add<DetachableObject>("DetachableObject");
    r.add<TrailerController, VehicleController>("TrailerController");
    r.add<SetCOMRB>("SetCOMRB");
}

}  // namespace Torvek
