#pragma once
// A computer driver tied to a route. It keeps the car's progress along the
// route: a distance and the route point there, moved forward every physics
// step while that point lies behind the car, in strides of the distance the
// car covers in a step (at least 0.5 m). At set-up the progress starts at the
// route point nearest the car, sampled every 0.5 m. The race and drift
// drivers derive from it; the driver input leaves such a car alone.

#include "kit/ai/ai_path.h"
#include "kit/ai/base_ai_control.h"

namespace engine {
class RigidBody;
}

namespace Torvek {

class PositioningAIControl : public BaseAIControl {
public:
    /// A car driven along a route keeps its driver when a player binds.
    bool KeepsCarWhenPlayerBinds() const override { return true; }

    engine::Ref<Torvek::AIPath> AIPath;  ///< the route; the scene's first route when empty

    float ProgressDistance() const { return progressDistance_; }  ///< m, unbounded on a loop
    const AIPath::RoutePoint& ProgressPoint() const { return progressPoint_; }
    /// The route point the car steers for, and the one further on that
    /// predicts the next turn; both move ahead with speed.
    const AIPath::RoutePoint& TargetPoint() const { return targetPoint_; }
    const AIPath::RoutePoint& TurnPredictionPoint() const { return turnPredictionPoint_; }
    /// Where the progress started at set-up, m along the route.
    float StartDistance() const { return startDistance_; }
    /// An open route driven to its end; never on a loop.
    bool Finished() const;

    void onFirstFrame() override;
    void onPhysicsStep() override;
    void reflect(engine::Reflector& r) override;

protected:
    /// The route set-up; false when it failed and the component is disabled.
    bool PositioningSetUp();
    /// Moves the progress point up to the car and refreshes SpeedLimit.
    void UpdateProgress();
    /// The route distance nearest `position`, sampled every 0.5 m from 0.
    float NearestStart(const engine::Vec3& position);
    /// Places TargetPoint and TurnPredictionPoint ahead of the progress
    /// point for the car's speed `v` (m/s).
    void LookAhead(float v);
    /// The steering value, −1..1, for a heading error of `angle` degrees.
    float SteerFor(float angle) const;
    /// The start of a route driver's physics step: stops the car at the end
    /// of an open route, moves the progress point up, reverses out when
    /// stuck. True when the car drives forward this step.
    bool BeginRouteStep(bool releaseHandBrake);
    /// True when `delay` s have passed since `lastCheck` (then set to `now`):
    /// the obstacle rays are cast again, forgetting the car ahead.
    bool ObstacleCheckDue(float now, float& lastCheck, float delay, float& distanceToAhead);

    float speedLimit_ = 0;  ///< m/s at the progress point
    AIPath::RoutePoint targetPoint_;
    AIPath::RoutePoint turnPredictionPoint_;
    engine::Ref<engine::RigidBody> aheadRb_;  ///< the car ahead the rays last saw

private:
    float progressDistance_ = 0;
    float startDistance_ = 0;
    // Where on the route this car's own queries fell last, so each skips
    // the route's search (any value gives the same points).
    int progressChord_ = 0;
    int targetChord_ = 0;
    int turnPredictionChord_ = 0;
    Torvek::AIPath::RoutePoint progressPoint_;
};

}  // namespace Torvek
