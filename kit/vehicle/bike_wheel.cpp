/*
 * Accumulates the wheel's RPM into a roll angle each frame and turns WheelView about its right
 * axis by it; while the vehicle is not visible, pose and angle stand still.
 */
#include "kit/vehicle/bike_wheel.h"

#include "engine/core/world.h"
#include "kit/vehicle/vehicle_controller.h"

namespace Torvek {

void BikeWheel::onFrame() {
    VehicleController* v = Vehicle();
    engine::WheelCollider* c = WheelContact();
    if (!v || !c || !v->VehicleIsVisible()) return;
    c->getWorldPose(position_, rotation_);
    const engine::World* w = world();
    // Without a world the step is 0 and the model keeps its angle.
    const float dt = w ? w->time().deltaTime : 0.0f;
    currentRotateAngle_ += RPM() * dt * 6.28f;
    if (WheelView)
        WheelView->setLocalRotation(
            engine::rot::angleAxis(currentRotateAngle_, engine::vec::right));
}

void BikeWheel::MoveObject(const engine::Vec3& damageVelocity) {
    Wheel::MoveObject(damageVelocity);
    if (WheelView) WheelView->setLocalPosition(WheelView->localPosition() + damageVelocity);
}

}  // namespace Torvek
