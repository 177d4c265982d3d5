/*
 * Samples the rigid body once per physics step into a stored speed and a signed slide angle.
 * SpeedInHour and VehicleDirection work from those stored values, so between steps they answer for
 * the last step, while grounding asks the wheels afresh. onCreated has to find the rigid body
 * first: without one the step returns early and speed and angle keep their last values. Contacts
 * and resets are passed on as events.
 */
#include "kit/vehicle/vehicle_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_renderer.h"
#include "kit/core/action_extentions.h"
#include "kit/core/extensions.h"
#include "kit/core/settings.h"
#include "kit/vehicle/wheel.h"

#include <algorithm>
#include <cmath>

namespace Torvek {

// Works in double and clamps the cosine, because rounding could push it just past 1, where acos
// gives NaN. The cut-off is on the product of squared lengths: with a unit forward vector, speeds
// below about 3e-8 m/s count as zero.
float VelocityAngleBetween(const engine::Vec3& v, const engine::Vec3& f) {
    const double vv = double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z;
    const double ff = double(f.x) * f.x + double(f.y) * f.y + double(f.z) * f.z;
    const double prod = vv * ff;
    if (prod < 1e-15) return 0;
    const double dot = double(v.x) * f.x + double(v.y) * f.y + double(v.z) * f.z;
    return float(std::acos(std::clamp(dot / std::sqrt(prod), -1.0, 1.0)) * 57.29578);
}

void VehicleController::onCreated() {
    rb_.reset(gameObject().getComponent<engine::RigidBody>());
    AssignBaseViews();
    if (COM && rb_) rb_->setCenterOfMass(COM->localPosition());
    ComputeBounds();
}

void VehicleController::onPhysicsStep() {
    engine::RigidBody* rb = rb_.get();
    if (!rb) return;
    const engine::Vec3 velocity = rb->velocity();
    currentSpeed_ = engine::vec::magnitude(velocity);
    const engine::Vec3 v = VectorExtentions::ZeroHeight(velocity);
    const engine::Vec3 f = VectorExtentions::ZeroHeight(gameObject().transform().forward());
    const float a = VelocityAngleBetween(v, f);
    // The cross product's vertical part tells the side. With up along +y, heading (0,0,1) and
    // velocity (1,0,1), it is -1, so s is -1 and the stored angle is +45.
    const float s = glm::dot(glm::cross(v, f), engine::vec::up) >= 0 ? 1.0f : -1.0f;
    velocityAngle_ = -s * a;
}

float VehicleController::SpeedInHour() const {
    const auto* settings = B::GameSettings();
    const auto system =
        settings ? settings->EnumMeasurementSystem : GameBalance::MeasurementSystem::KM;
    return SpeedInUnits(currentSpeed_, system);
}

int VehicleController::VehicleDirection() const {
    if (currentSpeed_ < 1) return 0;
    // An angle of exactly 90 degrees counts as backwards.
    return std::abs(velocityAngle_) < 90 ? 1 : -1;
}

bool VehicleController::VehicleIsGrounded() const {
    for (const auto& w : Wheels)
        if (w && w->IsGrounded()) return true;
    return false;
}

bool VehicleController::VehicleIsVisible() {
    engine::World* w = world();
    const float now = w ? float(w->time().time) : 0.0f;
    // The stored time starts at 0, so the initial false is returned until game time passes 0.5 s.
    if (now - lastCheckVisibleTime_ <= 0.5f) return vehicleIsVisible_;
    vehicleIsVisible_ = AnyBaseViewVisible();
    lastCheckVisibleTime_ = now;
    return vehicleIsVisible_;
}

void VehicleController::onContactBegan(const engine::Collision& collision) {
    ActionExtentions::SafeInvoke(CollisionAction, this, collision);
}

void VehicleController::onContactOngoing(const engine::Collision& collision) {
    ActionExtentions::SafeInvoke(CollisionStayAction, this, collision);
}

void VehicleController::ResetVehicle() {
    if (engine::RigidBody* rb = rb_.get()) {
        rb->setVelocity(engine::vec::zero);
        rb->setAngularVelocity(engine::vec::zero);
    }
    engine::Transform& t = transform();
    // Only the yaw is kept, which drops roll and pitch. The event comes last, so handlers find the
    // vehicle already stopped and upright.
    const float yaw = t.eulerAngles().y;
    t.setPosition(t.position() + engine::vec::up * 2.0f);
    t.setRotation(engine::rot::angleAxis(yaw, engine::vec::up));
    ActionExtentions::SafeInvoke(ResetVehicleAction);
}

void VehicleController::reflect(engine::Reflector& r) {
    r("ShowBoundsGizmo", ShowBoundsGizmo);
    r("VehicleName", VehicleName);
    r("Wheels", Wheels);
    r("COM", COM);
    r("BaseViews", BaseViews);
}

}  // namespace Torvek
