/*
 * Carries a wheel's settings to its body and its last step's results to callers. The solver leaves
 * contact data and pose inputs in state_; the getters here read them, and the pose is computed and
 * cached there on demand. Sub-step settings go the other way, into the record the body's wheels
 * share.
 */
#include "engine/physics/wheel_collider.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/physics/physics_backend.h"
#include "engine/physics/rigid_body.h"

#include <algorithm>

namespace engine {

void WheelCollider::setCenter(const Vec3& c) {
    center_ = c;
    markShapeDirty();
}

// The wheel keeps the clamped values even when there is no body record to take them. With a
// record, the last wheel to call wins. Steps of 0 and 100 become 1 and 64.
void WheelCollider::configureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove) {
    substeps_.set = true;
    substeps_.speedThreshold = std::max(speedThreshold, 0.0f);
    substeps_.below = std::clamp(stepsBelow, 1, 64);
    substeps_.above = std::clamp(stepsAbove, 1, 64);
    if (RigidBody* rb = attachedRigidBody())
        if (detail::BodyRecord* r = rb->record()) {
            r->vehicle.speedThreshold = substeps_.speedThreshold;
            r->vehicle.stepsBelow = substeps_.below;
            r->vehicle.stepsAbove = substeps_.above;
        }
}

// Off the ground, hit is left as the caller passed it.
bool WheelCollider::getGroundHit(WheelHit& hit) const {
    if (!state_.grounded) return false;
    hit = state_.hit;
    return true;
}

void WheelCollider::getWorldPose(Vec3& position, Quat& rotation) const {
    if (state_.poseValid) {
        if (state_.poseStale) {
            detail::VehicleSolver::poseFrom(state_.poseInputs, state_.posePosition,
                                            state_.poseRotation);
            state_.poseStale = false;
        }
        position = state_.posePosition;
        rotation = state_.poseRotation;
        return;
    }
    // Not simulated yet: hanging at full extension.
    const Transform& t = transform();
    // Steering multiplies from the left, so it turns the already rotated wheel about the
    // world-space up axis.
    rotation = rot::angleAxis(steerAngle_, t.up()) * t.rotation();
    position = t.position() + t.rotation() * center_ - t.up() * suspensionDistance_;
}

void WheelCollider::reflect(Reflector& r) {
    r("radius", radius_, 0.01f, 10.0f);  // m
    r("mass", mass_, 0.01f, 10000.0f);   // kg
    r("wheelDampingRate", dampingRate_);
    r("suspensionDistance", suspensionDistance_, 0.0f, 10.0f);  // m
    r("forceAppPointDistance", forceAppPointDistance_);
    r("suspensionSpring", spring_);
    r("forwardFriction", forwardFriction_);
    r("sidewaysFriction", sidewaysFriction_);
    r("center", center_);
    r("rollingResistance", rollingResistance_);
    r("antiLock", antiLock_);
    r("tractionControl", tractionControl_);
    // Reflection writes the fields directly, so the setters reapply their limits: a radius of 0
    // becomes 0.01.
    if (r.loading()) {
        setRadius(radius_);
        setMass(mass_);
        setWheelDampingRate(dampingRate_);
        setSuspensionDistance(suspensionDistance_);
        setRollingResistance(rollingResistance_);
        markShapeDirty();
    }
}

}  // namespace engine
