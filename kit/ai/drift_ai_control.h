#pragma once
// A route driver that throws the car into turns. Each physics step:
//   1. on a finished open route: hand brake on, no input, nothing else;
//   2. move the route progress up to the car; while reversing out of a
//      jam, keep the reversing values;
//   3. otherwise steer at the midpoint of a near and a far route point; aim
//      up to MaxSpeed, lower for the turn and behind a car ahead, capped by
//      the route's speed limit; in a sharp turn keep the throttle open and
//      pull the hand brake when more than 20 % too fast instead of braking;
//      then the stuck test, reversing at full power;
//   4. refresh the look-ahead ray, cast along the mean of heading and motion.

#include "engine/physics/physics_types.h"
#include "kit/ai/drift_ai_config.h"
#include "kit/ai/positioning_ai_control.h"

namespace engine {
class RigidBody;
}

namespace Torvek {

class DriftAIControl : public PositioningAIControl {
public:
    const engine::Vec3& TargetPointResult() const { return targetPointResult_; }
    const ::Torvek::DriftAIConfig& Config() const { return driftAiConfig_; }

    /// Throttle and hand brake for a turn `angle` degrees off the nose with
    /// the speed error `q` (aim / speed − 1).
    static void DriftPedals(float angle, float lookAngle, float q, float& vertical,
                            bool& handBrake);

    void onFirstFrame() override;
    void onPhysicsStep() override;

protected:
    void ForwardMove();
    void UpdateHit();

    float ObstacleHitDistance() const { return driftAiConfig_.ObstacleHitDistance; }
    float HitPointHeight() const { return driftAiConfig_.HitPointHeight; }
    engine::LayerMask ObstacleHitMask() const { return driftAiConfig_.ObstacleHitMask; }
    float HitDellayTime() const { return driftAiConfig_.HitDellayTime; }

    ::Torvek::DriftAIConfig driftAiConfig_;
    engine::Vec3 targetPointResult_{0, 0, 0};
    float distanceToAheadRb_ = 3.4028235e38f;  ///< m
    engine::RaycastHit mainHit_{};
    float lastMainHitTime_ = 0;     ///< s of game time
    float startPointDistance_ = 0;  ///< m ahead of the car's origin where the ray starts
    bool setUp_ = false;
};

}  // namespace Torvek
