#pragma once
// Sets the pursuit driver on its object after the player's car. Which car the
// player drives is known only once the level has started (and changes when
// the player swaps car), so the target is kept up to date every physics step.
//
// The pursuit driver steers straight at its target, which on a road between
// barriers ends in the first bend. So once the chase is on, and while the
// player's car is further than DirectRange, the driver is aimed at a lead
// point instead: a point on the level's route LeadAhead metres ahead of the
// chaser, never past the player's car. Close in, it goes for the car itself.
// All the chase long it also caps the driver's speed by the route's limits
// just ahead, so it takes the bends it cannot see coming at a speed it can.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class RigidBody;
}
namespace Torvek {
class AIPath;
class PursuitAIControl;
}  // namespace Torvek

class PursuePlayer : public engine::Component {
public:
    float DirectRange = 35;  ///< m; nearer than this the chaser aims at the car itself
    float LeadAhead = 35;    ///< m along the route ahead of the chaser

    /// The body the chaser aims at while the player's car is far off.
    engine::RigidBody* Lead() const { return lead_.get(); }

    /// The lowest of `path`'s speed limits from `progress` m along it over
    /// the next second at `speed` (at most 40 m): the chaser's speed cap.
    static float RoadSpeedAhead(Torvek::AIPath& path, float progress, float speed);

    void onFirstFrame() override;
    void onPhysicsStep() override;
    void reflect(engine::Reflector& r) override;

private:
    /// Distance along the route nearest to `p`, searched near `last`.
    float Progress(const engine::Vec3& p, float last);

    engine::Ref<Torvek::PursuitAIControl> pursuit_;
    engine::Ref<Torvek::AIPath> route_;
    engine::Ref<engine::RigidBody> lead_;
    float chaserProgress_ = -1;  ///< m along the route; −1 until first found
    float playerProgress_ = -1;
};
