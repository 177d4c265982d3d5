#pragma once
// A platform that moves to and fro between two points at a steady speed,
// turning round the moment it gets to either end. The points are in the
// parent's space when the object has a parent.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class RigidBody;
}

class MoveRB : public engine::Component {
public:
    engine::Vec3 StartPosition{0, 0, 0};
    engine::Vec3 EndPosition{0, 0, 0};
    float Speed = 10.0f;  ///< m/s
    bool UseRBMovePosition =
        false;  ///< move through the physics (kinematic move) instead of setting it

    void onFirstFrame() override;
    void onPhysicsStep() override;
    void reflect(engine::Reflector& r) override;

    engine::Vec3 GlobalStart() const { return globalStart_; }
    engine::Vec3 GlobalEnd() const { return globalEnd_; }
    engine::Vec3 Target() const { return target_; }

private:
    static constexpr float kArrivedSq = 1e-10f;  ///< m², squared distance that counts as there
    engine::Vec3 position() const;

    engine::Vec3 globalStart_{0, 0, 0}, globalEnd_{0, 0, 0}, target_{0, 0, 0};
    engine::Ref<engine::RigidBody> body_;
};
