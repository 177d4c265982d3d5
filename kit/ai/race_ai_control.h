#pragma once
// The race opponents' driver. Each physics step:
//   1. on a finished open route: hand brake on, no input, nothing else;
//   2. move the route progress up to the car;
//   3. while reversing out of a jam, keep the reversing values;
//   4. otherwise drive: steer at a target point ahead on the route, shifted
//      sideways inside the route's overtaking room; aim at the route's
//      speed limit, lower for the turn seen at a second point further ahead
//      and behind a slower car found by the front rays (never faster than
//      it can brake to fall in behind one it cannot pass yet); a pedal that
//      holds that speed; then the stuck test;
//   5. refresh the three front rays and the two flank rays at their own
//      intervals, for the next steps' decisions; with the front rays, one
//      more ray along the line ahead, as long as the car needs to stop for
//      a standing car when that is beyond the front rays' reach.

#include "engine/core/math.h"
#include "engine/physics/physics_types.h"
#include "kit/ai/flat_frame.h"
#include "kit/ai/positioning_ai_control.h"
#include "kit/ai/race_ai_config.h"

#include <array>

namespace engine {
class PhysicsWorld;
class RigidBody;
}  // namespace engine

namespace Torvek {

class RaceAIControl : public PositioningAIControl {
public:
    float CurrentHorizontalOffset = 0;  ///< m, the line's shift from the route, positive right

    const ::Torvek::RaceAIConfig& Config() const { return raceAiConfig_; }

    void onFirstFrame() override;
    void onPhysicsStep() override;

protected:
    void ForwardMove();
    void UpdateMainHits();
    void UpdateAdditionalHits();
    /// One ray from `origin` along the line ahead, as long as the car needs
    /// to stop from `speed`, for a car too far for the front rays.
    void UpdateStopSight(engine::PhysicsWorld& physics, float speed, const engine::Vec3& origin);
    /// One ray of an update: world origin and direction, length in m.
    struct Ray {
        engine::Vec3 Origin{0, 0, 0};
        engine::Vec3 Direction{0, 0, 1};
        float Length = 0;
    };
    /// Walks the broadphase once over the box the rays span, for raycastNear.
    template <size_t N>
    void GatherAround(engine::PhysicsWorld& physics, const std::array<Ray, N>& rays);

    float Aggressiveness() const { return raceAiConfig_.Aggressiveness; }
    float ObstacleHitDistance() const { return raceAiConfig_.ObstacleHitDistance; }
    float HitPointHeight() const { return raceAiConfig_.HitPointHeight; }
    engine::LayerMask ObstacleHitMask() const { return raceAiConfig_.ObstacleHitMask; }
    float ChangeHorizontalOffsetSpeed() const { return raceAiConfig_.ChangeHorizontalOffsetSpeed; }
    float OffsetForMainHitPoints() const { return raceAiConfig_.OffsetForMainHitPoints; }
    float OffsetForMainHitDirections() const { return raceAiConfig_.OffsetForMainHitDirections; }
    float OffsetForAdditionalHitPoints() const {
        return raceAiConfig_.OffsetForAdditionalHitPoints;
    }
    float MainHitDellayTime() const { return raceAiConfig_.MainHitDellayTime; }
    float AdditionalHitDellayTime() const { return raceAiConfig_.AdditionalHitDellayTime; }

    ::Torvek::RaceAIConfig raceAiConfig_;
    engine::Vec3 horizontalOffset_{0, 0, 0};              ///< m, world
    float distanceToAheadCollider_ = 3.4028235e38f;       ///< m
    std::array<engine::RaycastHit, 3> mainHits_{};        ///< left corner, right corner, centre
    std::array<engine::RaycastHit, 2> additionalHits_{};  ///< left flank, right flank
    std::array<engine::Vec3, 3> mainHitPoints_{};         ///< m, car's local space
    std::array<engine::Vec3, 2> additionalHitPoints_{};   ///< m, car's local space
    std::array<engine::Vec3, 3> mainHitDirections_{};     ///< unit, car's local space
    float lastMainHitsTime_ = 0;                          ///< s of game time
    engine::Ref<engine::RigidBody> stopSightRb_;          ///< car the stopping sight last saw
    float stopSightDistance_ = 0;                         ///< m, to it at that look
    float lastAdditionalHitsTime_ = 0;                    ///< s of game time
    FlatFrame frame_;                                     ///< the pose last inverted
    uint32_t frameChanges_ = 0;                           ///< the pose's change count then
    bool frameKept_ = false;                              ///< frame_ holds a pose
    bool setUp_ = false;
};

}  // namespace Torvek
