/*
 * Drives a car along its route, using one look-ahead ray to find what is in front. Each physics
 * step first sets pedals, handbrake and steering from the route points and the stored hit, then
 * casts a new ray if one is due, so the speed aim works with a hit from an earlier step. Steps do
 * nothing until set-up has succeeded.
 */
#include "kit/ai/drift_ai_control.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "kit/ai/ai_driving.h"
#include "kit/ai/drift_ai_config_asset.h"
#include "kit/ai/flat_frame.h"
#include "kit/core/extensions.h"
#include "kit/vehicle/car_controller.h"

#include <algorithm>
#include <limits>

namespace Torvek {

using engine::Vec3;

void DriftAIControl::onFirstFrame() {
    if (!PositioningSetUp()) return;
    // An asset without the drift record fails the cast, and the drift defaults apply.
    auto* asset = dynamic_cast<GameBalance::DriftAIConfigAsset*>(AIConfigAsset.get());
    driftAiConfig_ = asset ? asset->DriftAIConfig : ::Torvek::DriftAIConfig{};
    const engine::Aabb& bounds = Car()->Bounds();
    const Vec3 s = bounds.empty() ? Vec3(0) : bounds.size();
    // Half the longest side plus 0.5 m: a car 4.5 m long gives 2.75 m.
    startPointDistance_ = std::max({s.x, s.y, s.z}) * 0.5f + 0.5f;
    setUp_ = true;
}

void DriftAIControl::onPhysicsStep() {
    if (!setUp_ || !Car() || !BeginRouteStep(false)) return;
    ForwardMove();
    UpdateHit();
}

void DriftAIControl::DriftPedals(float angle, float lookAngle, float q, float& vertical,
                                 bool& handBrake) {
    // With a look angle of 30 the switch is at 15 degrees: at 20, a q of -0.3 pulls the handbrake;
    // at 10, it becomes 0.3 of brake.
    if (MathExtentions::Abs(angle) > lookAngle * 0.5f) {
        handBrake = q < -0.2f;
        vertical = MathExtentions::Clamp(q);
    } else {
        vertical = MathExtentions::Clamp(q, -1, 1);
        handBrake = false;
    }
}

void DriftAIControl::ForwardMove() {
    CarController& car = *Car();
    const float v = car.CurrentSpeed();
    LookAhead(v);
    targetPointResult_ = (targetPoint_.Position + turnPredictionPoint_.Position) * 0.5f;

    const float a = AIDriving::SignedAngleFlat(FlatFrame(transform()).toLocal(targetPointResult_));
    const float k = AIDriving::TurnFactor(a, LookAngleSppedFactor());
    float target = AIDriving::TargetSpeed(k, MinSpeed(), MaxSpeed(), MaxSpeed());
    if (engine::RigidBody* ahead = aheadRb_.get())
        target = AIDriving::DriftAheadAim(target, engine::vec::magnitude(ahead->velocity()),
                                          distanceToAheadRb_, ObstacleHitDistance());
    const float q = AIDriving::SpeedRatio(std::min(target, speedLimit_), v);

    float vertical = 0;
    bool handBrake = false;
    DriftPedals(a, LookAngleSppedFactor(), q, vertical, handBrake);
    SetVertical(vertical);
    handBrake_ = handBrake;
    horizontal_ = SteerFor(a);

    // Comes last because it may overwrite the pedals and steering set above.
    StuckStep(v, true);
}

void DriftAIControl::UpdateHit() {
    const float now = GameTime();
    if (!ObstacleCheckDue(now, lastMainHitTime_, HitDellayTime(), distanceToAheadRb_)) return;

    const engine::Transform& t = transform();
    const engine::RigidBody* body = Car()->RB();
    const Vec3 velocity = body ? body->velocity() : Vec3(0);
    // The mean of heading and motion turns the ray into the slide. It is shorter than 1 when they
    // differ, which also brings the origin closer.
    const Vec3 d = (t.forward() + engine::vec::normalized(velocity)) * 0.5f;
    const Vec3 origin = t.transformPoint(Vec3(0, HitPointHeight(), 0)) + d * startPointDistance_;
    const Vec3 direction = engine::vec::normalized(d);
    // Heading and motion exactly opposed leave no direction to look along.
    if (engine::vec::sqrMagnitude(direction) > 0 &&
        engine::PhysicsWorld::of(*world()).raycast(origin, direction, ObstacleHitDistance(),
                                                   mainHit_, ObstacleHitMask())) {
        distanceToAheadRb_ = mainHit_.distance;
        // A hit that carries no rigid body clears this, and ForwardMove then leaves its target
        // speed alone.
        aheadRb_.reset(mainHit_.rigidBody);
    } else {
        mainHit_ = engine::RaycastHit{};
    }
}

}  // namespace Torvek
