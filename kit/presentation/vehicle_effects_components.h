#pragma once
// Makes the vehicle sound and effect components known to content files:
// "VehicleSFX", "CarSFX", "VehicleVFX" and "CarVFX".

namespace Torvek {

void registerVehicleEffectsComponents();

}  // namespace Torvek
