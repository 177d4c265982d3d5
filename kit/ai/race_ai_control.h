#pragma once
// The race opponents' driver. Each physics step:
//   1. on a finished open route: hand brake on, no input, nothing else;
//   2. move the route progress up to the car;
//   3. while reversing out of a jam, keep the reversing values;
//   4. otherwise drive: steer at a target point ahead on the route, shifted
//      sideways inside the route's overtaking room; aim at the route's
//      speed limit, lower for the turn seen at a second point further ahead
//      and behind a slower car found by the front rays; turn the speed
//      error into a pedal; then the stuck test;
//   5. refresh the three front rays and the two flank rays at their own
//      intervals, for the next steps' decisions.

#include "engine/core/math.h"
#include "engine/physics/physics_types.h"
#include "kit/ai/positioning_ai_control.h"
#include "kit/ai/race_ai_config.h"

#include <array>

namespace engine {
class RigidBody;
}

namespace Torvek {

class RaceAIControl : public PositioningAIControl {
public:
    float CurrentHorizontalOffset = 0;  ///< m, the line's shift from the route, positive right

    const ::Torvek::RaceAIConfig& Config() const { return RaceAIConfig; }

    void onFirstFrame() override;
    void onPhysicsStep() override;

protected:
    void ForwardMove();
    void UpdateMainHits();
    void UpdateAdditionalHits();

    float Aggressiveness() const { return RaceAIConfig.Aggressiveness; }
    float ObstacleHitDistance() const { return RaceAIConfig.ObstacleHitDistance; }
    float HitPointHeight() const { return RaceAIConfig.HitPointHeight; }
    engine::LayerMask ObstacleHitMask() const { return RaceAIConfig.ObstacleHitMask; }
    float ChangeHorizontalOffsetSpeed() const { return RaceAIConfig.ChangeHorizontalOffsetSpeed; }
    float OffsetForMainHitPoints() const { return RaceAIConfig.OffsetForMainHitPoints; }
    float OffsetForMainHitDirections() const { return RaceAIConfig.OffsetForMainHitDirections; }
    float OffsetForAdditionalHitPoints() const { return RaceAIConfig.OffsetForAdditionalHitPoints; }
    float MainHitDellayTime() const { return RaceAIConfig.MainHitDellayTime; }
    float AdditionalHitDellayTime() const { return RaceAIConfig.AdditionalHitDellayTime; }

    ::Torvek::RaceAIConfig RaceAIConfig;
    engine::Vec3 HorizontalOffset{0, 0, 0};              ///< m, world
    float DistanceToAheadCollider = 3.4028235e38f;       ///< m
    std::array<engine::RaycastHit, 3> MainHits{};        ///< left corner, right corner, centre
    std::array<engine::RaycastHit, 2> AdditionalHits{};  ///< left flank, right flank
    std::array<engine::Vec3, 3> MainHitPoints{};         ///< m, car's local space
    std::array<engine::Vec3, 2> AdditionalHitPoints{};   ///< m, car's local space
    float LastMainHitsTime = 0;                          ///< s of game time
    float LastAdditionalHitsTime = 0;                    ///< s of game time
    bool setUp_ = false;
};

}  // namespace Torvek
