// The parts of VehicleController that read its renderers. Until the render
// components exist the vehicle has no views: an empty box and never visible.

#include "kit/vehicle/vehicle_controller.h"

namespace Torvek {

void VehicleController::AssignBaseViews() {}

void VehicleController::ComputeBounds() {
    _Bounds = engine::Aabb{};
    _Size = 0;
}

bool VehicleController::AnyBaseViewVisible() const {
    return false;
}

}  // namespace Torvek
