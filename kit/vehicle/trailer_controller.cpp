/*
 * Couples a trailer to a car with a configurable joint and drives its support leg and wheels each
 * physics step. ConnectVehicle records the car, builds or removes the joint and picks the leg's
 * target, but moves nothing itself. onPhysicsStep then slides the leg towards that target,
 * reconciles the joint with the car reference when one of them has gone, and tightens the joint's
 * slack. Only after the slack is gone do the wheels take over the car's brake.
 */
#include "kit/vehicle/trailer_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigid_body.h"
#include "kit/core/action_extentions.h"
#include "kit/vehicle/car_controller.h"
#include "kit/vehicle/wheel.h"

#include <algorithm>

namespace Torvek {

namespace {

// Slack under this is taken up at once, m.
constexpr float kSnapSlack = 0.01f;
// The spring of the slack limit, N/m: stiff, the coupling points meet.
constexpr float kLimitSpring = 10000000;
// Wheels given this instead of zero are told they are being driven.
constexpr float kIdleMotorTorque = 1e-7f;
// The support leg moves at most this fast, m/s.
constexpr float kSupportSpeed = 1;

// Maps the authored integer to a joint motion, accepting any value: 0 and below lock the axis, 1
// limits it, 2 and above free it.
engine::JointMotion motion(int m) {
    return m <= 0   ? engine::JointMotion::Locked
           : m == 1 ? engine::JointMotion::Limited
                    : engine::JointMotion::Free;
}

}  // namespace

void ConfigurableJointConfig::reflect(engine::Reflector& r) {
    r("Axis", Axis)("XMotion", XMotion)("YMotion", YMotion)("ZMotion", ZMotion);
    r("AngularXMotion", AngularXMotion)("AngularYMotion", AngularYMotion);
    r("AngularZMotion", AngularZMotion)("HighAngularXLimit", HighAngularXLimit);
    r("LowAngularXLimit", LowAngularXLimit)("AngularYLimit", AngularYLimit);
    // BrakeForce is the joint's breaking force, handed to setBreakForce in CreateJoint; it has
    // nothing to do with the wheel brakes.
    r("AngularZLimit", AngularZLimit)("BrakeForce", BrakeForce)("BreakTorque", BreakTorque);
}

void TrailerController::onCreated() {
    VehicleController::onCreated();
    if (!TrailerSupportObject)
        engine::Log::error("[{0}] trailer without TrailerSupportObject", gameObject().name());
    // Only the target is set; a leg placed elsewhere travels there during the physics steps.
    supportTargetPos_ = DisconnectedSupportPosition;
}

void TrailerController::ConnectVehicle(CarController* car) {
    // Read before the reference is overwritten, because the event reports both the old and the new
    // car.
    CarController* previous = connectedToCar_.get();
    connectedToCar_.reset(car);
    if (car)
        CreateJoint(*car);
    else
        DestroyJoint();
    supportTargetPos_ = car ? ConnectedSupportPosition : DisconnectedSupportPosition;
    // Raised last, so that listeners asking this trailer already see the new car, joint and leg
    // target.
    ActionExtentions::SafeInvoke(OnConnectedCarChanged, previous, car);
}

void TrailerController::CreateJoint(CarController& car) {
    // Clears any earlier joint first, so coupling again never leaves two joints on the trailer.
    DestroyJoint();
    engine::RigidBody* carBody = car.RB();
    engine::Transform* carPoint = car.TrailerConnectorPosition.get();
    engine::Transform* ownPoint = TrailerConnectorPosition.get();
    if (!carBody || !carPoint || !ownPoint) {
        engine::Log::error("[{0}] cannot couple: a coupling point or body is missing",
                           gameObject().name());
        // The car reference stays set without a joint; the next physics step finds that mismatch
        // and calls the car's TryConnectDisconnectTrailer.
        return;
    }
    auto* j = gameObject().addComponent<engine::ConfigurableJoint>();
    j->setConnectedBody(carBody);
    j->setAutoConfigureConnectedAnchor(false);
    // Both anchors are taken from local positions, which match body space only while each coupling
    // point is a direct child of its body's object.
    j->setConnectedAnchor(carPoint->localPosition());
    j->setAnchor(ownPoint->localPosition());
    j->setAxis(JointConfig.Axis);
    j->xMotion = motion(JointConfig.XMotion);
    j->yMotion = motion(JointConfig.YMotion);
    j->zMotion = motion(JointConfig.ZMotion);
    j->angularXMotion = motion(JointConfig.AngularXMotion);
    j->angularYMotion = motion(JointConfig.AngularYMotion);
    j->angularZMotion = motion(JointConfig.AngularZMotion);
    j->highAngularXLimit.limit = JointConfig.HighAngularXLimit;
    j->lowAngularXLimit.limit = JointConfig.LowAngularXLimit;
    j->angularYLimit.limit = JointConfig.AngularYLimit;
    j->angularZLimit.limit = JointConfig.AngularZLimit;
    // The joint starts with the present gap as slack and reels it in.
    j->linearLimit.limit = glm::length(carPoint->position() - ownPoint->position());
    j->linearLimitSpring.spring = kLimitSpring;
    j->setBreakForce(JointConfig.BrakeForce);
    j->setBreakTorque(JointConfig.BreakTorque);
    j->setEnableCollision(false);
    // Comes after all the settings above, as the motions and limits are plain fields written
    // directly on the joint.
    j->apply();
    couplingJoint_.reset(j);
}

void TrailerController::DestroyJoint() {
    if (engine::ConfigurableJoint* j = couplingJoint_.get())
        if (engine::World* w = world()) w->destroy(j);
    // Cleared even when there is no world to destroy the joint in, so the trailer no longer counts
    // as coupled.
    couplingJoint_.reset();
}

void TrailerController::onPhysicsStep() {
    VehicleController::onPhysicsStep();
    engine::World* w = world();
    const float dt = w ? w->time().fixedDeltaTime : 0.02f;

    if (engine::GameObject* leg = TrailerSupportObject.get()) {
        engine::Transform& t = leg->transform();
        const engine::Vec3 d = supportTargetPos_ - t.localPosition();
        // Skips the move within 0.00001 m of the target, which also keeps the division by len away
        // from zero.
        if (glm::dot(d, d) >= 1e-10f) {
            const float len = glm::length(d);
            // Capped at the remaining distance so the leg never overshoots. At a step of 0.02 s it
            // moves 0.02 m, so a 0.5 m travel takes 25 steps.
            const float step = std::min(len, dt * kSupportSpeed);
            t.setLocalPosition(t.localPosition() + d * (step / len));
        }
    }

    engine::ConfigurableJoint* joint = couplingJoint_.get();
    // Only the local pointer is cleared, so a broken joint is treated like a missing one for the
    // rest of the step.
    if (joint && joint->broken()) joint = nullptr;
    CarController* car = connectedToCar_.get();
    if (!joint && car) {
        // The engine dropped a joint pulled past its break values.
        car->TryConnectDisconnectTrailer();
        // The wheels get neither brake nor motor torque from the car in this step.
        car = nullptr;
    } else if (joint && !car) {
        // The car has gone while its joint remained, so the joint is removed here.
        DestroyJoint();
        joint = nullptr;
    }

    float motor = 0, brake = 0;
    if (joint && joint->linearLimit.limit > 0) {
        float& slack = joint->linearLimit.limit;
        // Takes off a share of what is left, so the pull slows as the gap closes: with a 0.02 s
        // step and ConnectSpeed 2, 0.5 m becomes 0.48 m, then 0.4608 m. The clamp keeps a long
        // step from making the slack negative, and the snap ends a decay that would otherwise
        // never reach zero.
        slack =
            slack < kSnapSlack ? 0.0f : slack - slack * std::clamp(dt * ConnectSpeed, 0.0f, 1.0f);
        joint->apply();
        // Lets the wheels roll while the trailer is drawn in; the brake stays at zero even if the
        // car is braking.
        motor = kIdleMotorTorque;
    } else if (car) {
        brake = car->CurrentBrake();
        // In gear 0 the wheels get no motor torque at all; any other gear, reverse included, gives
        // the idle torque.
        motor = car->CurrentGear() != 0 ? kIdleMotorTorque : 0.0f;
    }
    // Runs uncoupled as well, when both values are zero, so torque and brake from an earlier step
    // do not linger.
    for (const auto& ref : Wheels)
        if (Wheel* wheel = ref.get()) {
            wheel->SetMotorTorque(motor, true);
            wheel->SetBrakeTorque(brake);
        }
}

void TrailerController::reflect(engine::Reflector& r) {
    VehicleController::reflect(r);
    r("TrailerConnectorPosition", TrailerConnectorPosition);
    r("TrailerSupportObject", TrailerSupportObject);
    r("ConnectedSupportPosition", ConnectedSupportPosition);
    r("DisconnectedSupportPosition", DisconnectedSupportPosition);
    r("ConnectSpeed", ConnectSpeed);
    r("JointConfig", JointConfig);
}

}  // namespace Torvek
