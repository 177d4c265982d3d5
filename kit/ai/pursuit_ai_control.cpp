#include "kit/ai/pursuit_ai_control.h"

#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "kit/ai/ai_driving.h"
#include "kit/ai/pursuit_ai_config_asset.h"
#include "kit/core/extensions.h"
#include "kit/vehicle/car_controller.h"

#include <algorithm>

namespace Torvek {

using engine::Vec3;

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

    const float a = AIDriving::SignedAngleFlat(t.inverseTransformPoint(turnPredictionPoint_));
    const float k = AIDriving::TurnFactor(a, LookAngleSppedFactor());
    float aim = AIDriving::TargetSpeed(k, MinSpeed(), MaxSpeed(), MaxSpeed());
    const Vec3 localTarget = t.inverseTransformPoint(targetPoint_);
    if (localTarget.z < 0) aim = MinSpeed();
    SetVertical(AIDriving::Pedal(aim, car.CurrentSpeed()));

    const float a2 = AIDriving::SignedAngleFlat(localTarget);
    horizontal_ =
        MathExtentions::Clamp(a2 / car.Steer.MaxSteerAngle * SetSteerAngleMultiplayer(), -1, 1);

    StuckStep(car.CurrentSpeed(), false);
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
