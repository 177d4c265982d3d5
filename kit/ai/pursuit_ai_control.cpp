#include "kit/ai/pursuit_ai_control.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "kit/ai/ai_driving.h"
#include "kit/ai/flat_frame.h"
#include "kit/ai/pursuit_ai_config_asset.h"
#include "kit/core/extensions.h"
#include "kit/vehicle/car_controller.h"

#include <algorithm>
#include <cmath>

namespace Torvek {

using engine::Vec3;

namespace {

// How often the chaser looks for a car in its way, s.
constexpr float kPassCheckInterval = 0.1f;
// How far ahead it looks: the way run in this time, s, kept within the
// two distances below, m.
constexpr float kPassLookTime = 1.5f;
constexpr float kPassLookMin = 15.0f;
constexpr float kPassLookMax = 50.0f;
// Sideways gap it leaves beyond the two cars' widths when going round, m.
constexpr float kPassMargin = 1.2f;
// It steers beside where the other car will be this much later, s, so the
// swerve stays gentle at speed.
constexpr float kPassLead = 1.0f;
// A car this close to straight ahead, m sideways, is passed on the side
// the chaser is heading for anyway.
constexpr float kPassCentreBand = 0.3f;

}  // namespace

void PursuitAIControl::reflect(engine::Reflector& r) {
    BaseAIControl::reflect(r);
    r("TargetRB", TargetRB);
}

void PursuitAIControl::onFirstFrame() {
    BaseSetUp();
    if (!Car()) return;
    auto* asset = dynamic_cast<GameBalance::PursuitAIConfigAsset*>(AIConfigAsset.get());
    pursuitAiConfig_ = asset ? asset->PursuitAIConfig : ::Torvek::PursuitAIConfig{};
    visibilityAreaIgnoreObstacleSqr_ =
        VisibilityAreaIgnoreObstacle() * VisibilityAreaIgnoreObstacle();
    const engine::Aabb& bounds = Car()->Bounds();
    const Vec3 s = bounds.empty() ? Vec3(0) : bounds.size();
    startHitPointDistance_ = std::max({s.x, s.y, s.z}) * 0.5f + 0.1f;
    const Vec3 c = bounds.empty() ? Vec3(0) : bounds.center();
    const float front = c.z + s.z / 2 + 0.1f;
    passRayPoints_ = {Vec3(c.x - s.x / 2, HitPointHeight(), front),
                      Vec3(c.x, HitPointHeight(), front),
                      Vec3(c.x + s.x / 2, HitPointHeight(), front)};
    setUp_ = true;
}

void PursuitAIControl::onPhysicsStep() {
    if (!setUp_ || !Car()) return;
    if (reverse_) {
        ReverseMove();
        return;
    }
    ForwardMove();
    UpdateSight();
}

void PursuitAIControl::ForwardMove() {
    engine::RigidBody* target = TargetRB.get();
    if (!inPursuit_ || !target) {
        // Waiting; a target that is gone leaves the chaser parked as well.
        horizontal_ = 0;
        SetVertical(0);
        handBrake_ = true;
        return;
    }
    CarController& car = *Car();
    const engine::Transform& t = transform();
    handBrake_ = false;
    const Vec3 p = target->transform().position();
    const Vec3 u = target->velocity();
    targetPoint_ = p + u * OffsetToTargetPoint() + u * SpeedFactorToTargetPoint();
    turnPredictionPoint_ = p + u * OffsetTurnPrediction() + u * SpeedFactorToTurnPrediction();

    // The car's pose inverted once for the step's points; only their
    // right and forward parts are read.
    const FlatFrame frame(t);
    const float a = AIDriving::SignedAngleFlat(frame.toLocal(turnPredictionPoint_));
    const float k = AIDriving::TurnFactor(a, LookAngleSppedFactor());
    float aim = AIDriving::TargetSpeed(k, MinSpeed(), MaxSpeed(), MaxSpeed());
    const Vec3 localTarget = frame.toLocal(targetPoint_);
    if (localTarget.z < 0) aim = MinSpeed();
    aim = std::min(aim, SpeedCap);
    SetVertical(AIDriving::Pedal(aim, car.CurrentSpeed()));

    // Round a car in the way, back at the target once it is passed.
    UpdatePassing(car.CurrentSpeed());
    Vec3 steerAt = localTarget;
    if (const engine::RigidBody* other = passing_.get()) {
        passPoint_ = PassPointFor(*other);
        steerAt = frame.toLocal(passPoint_);
    }
    const float a2 = AIDriving::SignedAngleFlat(steerAt);
    horizontal_ =
        MathExtentions::Clamp(a2 / car.Steer.MaxSteerAngle * SetSteerAngleMultiplayer(), -1, 1);

    StuckStep(car.CurrentSpeed(), false);
}

bool PursuitAIControl::IsOtherCar(const engine::RigidBody& body) const {
    const auto* vehicle = body.gameObject().getComponent<VehicleController>();
    return vehicle && vehicle != Car();
}

float PursuitAIControl::PassWidth() const {
    const engine::Aabb& bounds = Car()->Bounds();
    return (bounds.empty() ? 0.0f : bounds.size().x) + kPassMargin;
}

engine::Vec3 PursuitAIControl::PassPointFor(const engine::RigidBody& other) const {
    const engine::Transform& t = transform();
    Vec3 right = t.right();
    right.y = 0;
    right = engine::vec::normalized(right);
    return other.worldCenterOfMass() + other.velocity() * kPassLead +
           right * (passSide_ * PassWidth());
}

void PursuitAIControl::UpdatePassing(float speed) {
    const engine::Transform& t = transform();
    const engine::Aabb& bounds = Car()->Bounds();
    const float length = bounds.empty() ? 0.0f : bounds.size().z;
    if (const engine::RigidBody* other = passing_.get()) {
        // Passed once it is behind the own tail, or no longer in the way sideways.
        const Vec3 l = t.inverseTransformPoint(other->worldCenterOfMass());
        if (l.z < -length || std::abs(l.x) > 2 * PassWidth() || l.z > kPassLookMax + length)
            passing_.reset();
    }
    const float now = GameTime();
    if (passing_ || now - lastPassCheckTime_ < kPassCheckInterval) return;
    lastPassCheckTime_ = now;

    const float look = std::clamp(speed * kPassLookTime, kPassLookMin, kPassLookMax);
    engine::PhysicsWorld& physics = engine::PhysicsWorld::of(*world());
    const engine::RigidBody* own = gameObject().getComponent<engine::RigidBody>();
    const engine::RigidBody* target = TargetRB.get();
    engine::RigidBody* nearest = nullptr;
    float nearestDistance = look;
    for (const Vec3& p : passRayPoints_) {
        engine::RaycastHit hit;
        if (!physics.raycast(t.transformPoint(p), t.forward(), look, hit, ObstacleHitMask()))
            continue;
        if (!hit.rigidBody || hit.rigidBody == own || hit.distance >= nearestDistance) continue;
        // The target is there to be caught; only other cars are gone round
        // (walls are the road's business, and loose parts are pushed aside).
        if (hit.rigidBody != target && !IsOtherCar(*hit.rigidBody)) continue;
        nearestDistance = hit.distance;
        nearest = hit.rigidBody == target ? nullptr : hit.rigidBody;
    }
    if (!nearest) return;
    const float x = t.inverseTransformPoint(nearest->worldCenterOfMass()).x;
    if (std::abs(x) > kPassCentreBand) {
        passSide_ = x > 0 ? -1.0f : 1.0f;
    } else {
        passSide_ = t.inverseTransformPoint(targetPoint_).x >= 0 ? 1.0f : -1.0f;
    }
    passing_.reset(nearest);
}

void PursuitAIControl::UpdateSight() {
    engine::RigidBody* target = TargetRB.get();
    if (inPursuit_ || !target) return;
    const engine::Transform& t = transform();
    const Vec3 own = t.position();
    const Vec3 toTarget = target->transform().position() - own;
    if (engine::vec::sqrMagnitude(toTarget) <= visibilityAreaIgnoreObstacleSqr_) {
        inPursuit_ = true;
        return;
    }
    const float now = GameTime();
    if (now - lastHitTime_ < HitDellayTime()) return;
    lastHitTime_ = now;
    const Vec3 d = engine::vec::normalized(toTarget);
    const Vec3 origin = own + d * startHitPointDistance_ + Vec3(0, HitPointHeight(), 0);
    if (!engine::PhysicsWorld::of(*world()).raycast(origin, d, VisibilityArea(), hit_,
                                                    ObstacleHitMask()))
        hit_ = engine::RaycastHit{};
    inPursuit_ = glm::dot(d, t.forward()) > 0 && hit_.rigidBody == target;
}

}  // namespace Torvek
