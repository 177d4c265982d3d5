#pragma once
// A chaser with no route. It waits with the hand brake on until it notices
// its target: at once within VisibilityAreaIgnoreObstacle, or by a sight ray
// cast every HitDellayTime towards a target in front that reaches the
// target's body first. From then on, each physics step it steers at the
// point the target will reach shortly (its velocity times the look-ahead
// times), aims up to MaxSpeed, slower for the turn and at MinSpeed while
// turning round to a point behind it, and gets out of jams like the race
// driver.

#include "engine/physics/physics_types.h"
#include "kit/ai/base_ai_control.h"
#include "kit/ai/pursuit_ai_config.h"

namespace engine {
class RigidBody;
}

namespace Torvek {

class PursuitAIControl : public BaseAIControl {
public:
    engine::Ref<engine::RigidBody> TargetRB;  ///< the body of the car to chase

    bool InPursuit() const { return inPursuit_; }
    const engine::Vec3& TargetPoint() const { return targetPoint_; }
    const engine::Vec3& TurnPredictionPoint() const { return turnPredictionPoint_; }
    const ::Torvek::PursuitAIConfig& Config() const { return pursuitAiConfig_; }

    void onFirstFrame() override;
    void onPhysicsStep() override;
    void reflect(engine::Reflector& r) override;

protected:
    void ForwardMove();
    void UpdateSight();

    engine::LayerMask ObstacleHitMask() const { return pursuitAiConfig_.ObstacleHitMask; }
    float HitPointHeight() const { return pursuitAiConfig_.HitPointHeight; }
    float VisibilityArea() const { return pursuitAiConfig_.VisibilityArea; }
    float VisibilityAreaIgnoreObstacle() const {
        return pursuitAiConfig_.VisibilityAreaIgnoreObstacle;
    }
    float HitDellayTime() const { return pursuitAiConfig_.HitDellayTime; }

    ::Torvek::PursuitAIConfig pursuitAiConfig_;
    engine::Vec3 targetPoint_{0, 0, 0};
    engine::Vec3 turnPredictionPoint_{0, 0, 0};
    float visibilityAreaIgnoreObstacleSqr_ = 0;  ///< m²
    float lastHitTime_ = 0;                      ///< s of game time
    float startHitPointDistance_ = 0;            ///< m from the car's origin
    engine::RaycastHit hit_{};
    bool inPursuit_ = false;
    bool setUp_ = false;
};

}  // namespace Torvek
