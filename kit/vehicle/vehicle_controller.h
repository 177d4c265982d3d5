#pragma once
// The component on a vehicle's root: owns the rigid body and the wheels and
// publishes the body's state (speed, slide angle, direction, grounding,
// visibility, size) to the rest of the kit. It computes no driving forces;
// CarController adds engine, gearbox, steering and brakes.
//
// Authored fields are public members; state that others only read sits
// behind a getter of the same name.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/aabb.h"

#include <string>
#include <vector>

namespace engine {
class RigidBody;
class MeshRenderer;
struct Collision;
}  // namespace engine

namespace Torvek {

class Wheel;

class VehicleController : public engine::Component {
public:
    bool ShowBoundsGizmo = false;  ///< editor aid only
    std::string VehicleName;       ///< identity; the game controller matches templates by it
    std::vector<engine::Ref<Wheel>> Wheels;  ///< every wheel of the vehicle
    engine::Ref<engine::Transform> COM;      ///< centre-of-mass marker, a direct child
    std::vector<engine::Ref<engine::MeshRenderer>> BaseViews;  ///< decide VehicleIsVisible

    engine::Event<VehicleController*, const engine::Collision&> CollisionAction;
    engine::Event<VehicleController*, const engine::Collision&> CollisionStayAction;
    engine::Event<> ResetVehicleAction;

    engine::RigidBody* RB() const { return rb_.get(); }
    /// Centre in the vehicle's local space, extents in metres measured unrotated.
    const engine::Aabb& Bounds() const { return bounds_; }
    float Size() const { return size_; }                  ///< m, largest edge of Bounds
    float CurrentSpeed() const { return currentSpeed_; }  ///< m/s, vertical part included
    /// Degrees −180..180 from heading to velocity in the ground plane; positive to the right.
    float VelocityAngle() const { return velocityAngle_; }
    float LastCheckVisibleTime() const { return lastCheckVisibleTime_; }  ///< s of game time

    /// CurrentSpeed in km/h or mph, as the game settings choose (read every call).
    float SpeedInHour() const;
    /// 0 below 1 m/s, 1 forwards, −1 backwards.
    int VehicleDirection() const;
    bool VehicleIsGrounded() const;
    /// Throttled to one test per 0.5 s of game time.
    bool VehicleIsVisible();

    void onCreated() override;
    void onPhysicsStep() override;
    void onFrameEnd() override {}
    void onContactBegan(const engine::Collision& collision) override;
    void onVolumeEntered(engine::Collider& /*other*/) override {}
    void onVolumeLeft(engine::Collider& /*other*/) override {}
    void onContactOngoing(const engine::Collision& collision) final;

    /// Puts a stuck or overturned vehicle back on its wheels, 2 m higher, same heading.
    virtual void ResetVehicle();

    void reflect(engine::Reflector& r) override;

protected:
    engine::Ref<engine::RigidBody> rb_;
    engine::Aabb bounds_;
    float size_ = 0;                  ///< m
    float lastCheckVisibleTime_ = 0;  ///< s
    bool vehicleIsVisible_ = false;
    float currentSpeed_ = 0;   ///< m/s
    float velocityAngle_ = 0;  ///< degrees

private:
    // The parts that read the renderers.
    void AssignBaseViews();
    void ComputeBounds();
    bool AnyBaseViewVisible() const;
};

/// Unsigned angle between two ground-plane vectors in degrees, 0 for a zero vector.
float VelocityAngleBetween(const engine::Vec3& velocity, const engine::Vec3& forward);

}  // namespace Torvek
