#pragma once
// A towed vehicle: unpowered wheels and a support leg. The car couples to it
// through TryConnectDisconnectTrailer; the joint then starts with the present
// gap between the two coupling points as slack and reels it in at
// ConnectSpeed. Once tight, the trailer's wheels brake with the car. A pull
// past the joint's break force or torque uncouples in the next step.

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "kit/vehicle/configurable_joint_config.h"
#include "kit/vehicle/vehicle_controller.h"

namespace engine {
class ConfigurableJoint;
class GameObject;
}  // namespace engine

namespace Torvek {

class CarController;

class TrailerController : public VehicleController {
public:
    engine::Ref<engine::Transform> TrailerConnectorPosition;  ///< coupling point, a direct child
    engine::Ref<engine::GameObject> TrailerSupportObject;     ///< the support leg
    engine::Vec3 ConnectedSupportPosition{0, 0, 0};           ///< m, local, leg raised
    engine::Vec3 DisconnectedSupportPosition{0, 0, 0};        ///< m, local, leg lowered
    float ConnectSpeed = 2;  ///< 1/s, share of the slack reeled in per second
    ConfigurableJointConfig JointConfig;
    /// Raised on every coupling and uncoupling with the previous car and the
    /// new one (either may be null): the trailer's lamps follow the car's
    /// through it, from the layer that knows the lamps.
    engine::Event<CarController*, CarController*> OnConnectedCarChanged;

    CarController* ConnectedToCar() const { return connectedToCar_.get(); }
    engine::ConfigurableJoint* CouplingJoint() const { return couplingJoint_.get(); }
    const engine::Vec3& SupportTargetPos() const { return supportTargetPos_; }

    /// Couples to `car`, or uncouples when it is null. Called by the car.
    void ConnectVehicle(CarController* car);

    void onCreated() override;
    void onPhysicsStep() override;
    void reflect(engine::Reflector& r) override;

private:
    void CreateJoint(CarController& car);
    void DestroyJoint();

    engine::Ref<CarController> connectedToCar_;
    engine::Ref<engine::ConfigurableJoint> couplingJoint_;
    engine::Vec3 supportTargetPos_{0, 0, 0};
};

}  // namespace Torvek
