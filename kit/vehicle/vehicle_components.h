#pragma once
// Registers the vehicle kit's component classes with the content loader.

namespace Torvek {

void registerVehicleComponents();

}  // namespace Torvek
