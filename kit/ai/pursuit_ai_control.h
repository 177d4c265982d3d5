#pragma once
// A chaser with no route. It waits with the hand brake on until it notices
// its target: at once within VisibilityAreaIgnoreObstacle, or by a sight ray
// cast every HitDellayTime towards a target in front that reaches the
// target's body first. From then on, each physics step it steers at the
// point the target will reach shortly (its velocity times the look-ahead
// times), aims up to MaxSpeed, slower for the turn and at MinSpeed while
// turning round to a point behind it, and gets out of jams like the race
// driver. A car in its way (anything but the target) it goes round: while
// one is ahead it steers for a point beside it instead, on the side the
// other car leaves open, so a slower car never holds it up for good.

#include "engine/physics/physics_types.h"
#include "kit/ai/base_ai_control.h"
#include "kit/ai/pursuit_ai_config.h"

#include <array>
#include <limits>

namespace engine {
class RigidBody;
}

namespace Torvek {

class PursuitAIControl : public BaseAIControl {
public:
    engine::Ref<engine::RigidBody> TargetRB;  ///< the body of the car to chase
    /// The aimed speed never goes above this, m/s; whoever knows the road
    /// (the chaser itself does not) sets it from the bends ahead.
    float SpeedCap = std::numeric_limits<float>::infinity();

    bool InPursuit() const { return inPursuit_; }
    const engine::Vec3& TargetPoint() const { return targetPoint_; }
    const engine::Vec3& TurnPredictionPoint() const { return turnPredictionPoint_; }
    const ::Torvek::PursuitAIConfig& Config() const { return pursuitAiConfig_; }
    /// The car being gone round, or null; the chaser steers for PassPoint meanwhile.
    const engine::RigidBody* Passing() const { return passing_.get(); }
    const engine::Vec3& PassPoint() const { return passPoint_; }

    void onFirstFrame() override;
    void onPhysicsStep() override;
    void reflect(engine::Reflector& r) override;

protected:
    void ForwardMove();
    void UpdateSight();
    /// Looks ahead for a car in the way at most every kPassCheckInterval and
    /// keeps the one found until it is behind or out of the way.
    void UpdatePassing(float speed);
    /// Where to steer round the car being passed, on the side chosen.
    engine::Vec3 PassPointFor(const engine::RigidBody& other) const;
    /// Centre to centre sideways when passing: the own width and the margin, m.
    float PassWidth() const;
    bool IsOtherCar(const engine::RigidBody& body) const;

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
    engine::Ref<engine::RigidBody> passing_;
    engine::Vec3 passPoint_{0, 0, 0};
    float passSide_ = 0;                           ///< −1 left of the other car, 1 right
    float lastPassCheckTime_ = -1e9f;              ///< s of game time
    std::array<engine::Vec3, 3> passRayPoints_{};  ///< m, car's local space: left, centre, right
    bool setUp_ = false;
};

}  // namespace Torvek
