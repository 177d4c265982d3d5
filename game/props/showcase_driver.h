#pragma once
// Moves a showcase car round the road's loop at a steady speed so that its
// trails, exhaust and lamps have something to show: it follows the path a
// little to one side, spins the wheels named "Wheel*", lays skid marks and
// lights the brake lamps (children named "Brake*") through the corners.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

#include <vector>

namespace engine {
class MeshAsset;
class MeshRenderer;
class TrailRenderer;
class Transform;
class GameObject;
}  // namespace engine

class ShowcaseDriver : public engine::Component {
public:
    engine::Ref<engine::GameObject> car;    ///< the car moved; empty moves this object
    engine::Ref<engine::MeshAsset> road;    ///< its path is the loop
    engine::Ref<engine::MeshAsset> ground;  ///< terrain for heights
    float speed = 16.0f;                    ///< m/s
    float laneOffset = 1.8f;                ///< m, right of the centre line
    float startDistance = 0.0f;             ///< m along the loop
    float wheelRadius = 0.33f;              ///< m
    float skidTurnRate = 22.0f;  ///< degrees per second of heading change that starts skidding
    engine::Ref<engine::GameObject> chaseCamera;   ///< optional: kept behind and above this car
    engine::Vec3 chaseOffset{-2.5f, 3.2f, -8.0f};  ///< m, in the car's frame
    float chaseLookAhead = 6.0f;                   ///< m ahead of the car the camera aims at

    void onFirstFrame() override;
    void onFrame() override;
    void reflect(engine::Reflector& r) override;

    /// Position on the lane at `distance` m along the loop.
    engine::Vec3 pointAt(float distance) const;

private:
    std::vector<engine::Vec3> path_;
    std::vector<float> lengths_;  ///< cumulative, one per path point, the loop's length last
    float distance_ = 0.0f;
    float wheelAngle_ = 0.0f;
    engine::Vec3 lastForward_{0, 0, 1};
    std::vector<engine::Transform*> wheels_;
    std::vector<engine::MeshRenderer*> brakeLamps_;
    std::vector<engine::TrailRenderer*> skids_;
    void place(float dt);
    engine::Transform& carTransform() const;
};
