/*
 * Keeps a car's place on a route and gives route drivers their shared steps. Set-up picks the
 * route and tuning, binds the car and starts the progress at the nearest sampled point; a failure
 * disables the component. After that, each physics step moves the progress up to the car, and the
 * look-ahead points are measured from that distance. Set-up must therefore succeed first, and the
 * progress must be updated before the look-ahead.
 */
#include "kit/ai/positioning_ai_control.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/physics/rigid_body.h"
#include "kit/ai/base_ai_config_asset.h"
#include "kit/core/extensions.h"
#include "kit/vehicle/car_controller.h"

#include <algorithm>
#include <limits>

namespace Torvek {

void PositioningAIControl::reflect(engine::Reflector& r) {
    BaseAIControl::reflect(r);
    r("AIPath", AIPath);
}

bool PositioningAIControl::Finished() const {
    const Torvek::AIPath* path = AIPath.get();
    // On a loop the distance keeps growing past the length, so the length test alone would end the
    // drive after one lap.
    return path && !path->LoopedPath && progressDistance_ >= path->Length();
}

void PositioningAIControl::onFirstFrame() {
    PositioningSetUp();
}

void PositioningAIControl::onPhysicsStep() {
    UpdateProgress();
}

bool PositioningAIControl::PositioningSetUp() {
    if (!AIPath) AIPath.reset(Torvek::AIPath::FirstPath());
    Torvek::AIPath* path = AIPath.get();
    if (!path) {
        engine::Log::error("AIPath not found");
        setEnabled(false);
        return false;
    }
    if (!AIConfigAsset && !path->AIConfigAsset) {
        engine::Log::error("AIConfig not found");
        setEnabled(false);
        return false;
    }
    // The driver's own tuning wins; the route's fills in only when there is none.
    if (!AIConfigAsset) AIConfigAsset = path->AIConfigAsset;
    baseAiConfig_ = AIConfigAsset->AIConfig;
    progressPoint_ = path->GetRoutePoint(0);
    if (!BindCar()) {
        // Nothing to drive; without this the first step would use a missing car.
        engine::Log::error("[{0}] AI control without CarController", gameObject().name());
        setEnabled(false);
        return false;
    }

    // NearestStart uses the route without a null check, so it has to come after the checks above.
    startDistance_ = NearestStart(transform().position());
    progressDistance_ = startDistance_;
    progressPoint_ = path->GetRoutePoint(startDistance_);
    return true;
}

float PositioningAIControl::NearestStart(const engine::Vec3& position) {
    Torvek::AIPath& path = *AIPath;
    float best = 0;
    float dl, dr, ds;
    float bestSq = engine::vec::sqrMagnitude(path.GetRoutePosition(0, dl, dr, ds) - position);
    const float length = path.Length();
    // Counted in whole samples so a long route cannot stall on float steps.
    const int samples = static_cast<int>(std::ceil(std::max(length, 0.0f) / 0.5f));
    // A 10.2 m route gives 21 samples, the last at 10.5 m, so the end is covered too. A route of
    // zero length gives none and the result stays 0.
    for (int i = 1; i <= samples; ++i) {
        const float d = static_cast<float>(i) * 0.5f;
        const float sq = engine::vec::sqrMagnitude(path.GetRoutePosition(d, dl, dr, ds) - position);
        // Strictly nearer, so of two equally near points the earlier one wins.
        if (sq < bestSq) {
            best = d;
            bestSq = sq;
        }
    }
    return best;
}

void PositioningAIControl::UpdateProgress() {
    Torvek::AIPath* path = AIPath.get();
    if (!path) return;
    const engine::Vec3 position = transform().position();
    const CarController* car = car_.get();
    const float speed = car ? car->CurrentSpeed() : 0.0f;
    // At 40 m/s and a 0.02 s step this is 0.8 m; the minimum keeps the search moving when the car
    // stands still.
    const float stride = std::max(speed * StepTime(), 0.5f);
    // The progress point is behind the car somewhere on every lap, never
    // everywhere, so a lap's worth of strides always ends the search; the
    // bound only guards a route whose points are not numbers.
    const int maxStrides = static_cast<int>(path->Length() / 0.5f) + 2;
    for (int i = 0; i < maxStrides; ++i) {
        // A negative dot product means the point lies behind the car, seen along the route's
        // direction. Progress never moves back, even when the car reverses.
        if (glm::dot(progressPoint_.Position - position, progressPoint_.Direction) >= 0) break;
        progressDistance_ += stride;
        progressPoint_ = path->GetRoutePoint(progressDistance_, progressChord_);
    }
    speedLimit_ = progressPoint_.SpeedLimit;
}

void PositioningAIControl::LookAhead(float v) {
    // A route taken away mid-race leaves the points where they were.
    Torvek::AIPath* path = AIPath.get();
    if (!path) return;
    targetPoint_ = path->GetRoutePoint(
        ProgressDistance() + OffsetToTargetPoint() + SpeedFactorToTargetPoint() * v, targetChord_);
    turnPredictionPoint_ = path->GetRoutePoint(
        ProgressDistance() + OffsetTurnPrediction() + SpeedFactorToTurnPrediction() * v,
        turnPredictionChord_);
}

float PositioningAIControl::SteerFor(float angle) const {
    const CarController* car = Car();
    if (!car) return 0;
    // With a 30 degree maximum and a multiplier of 1, an error of 15 gives 0.5, and 60 is clamped
    // to 1.
    return MathExtentions::Clamp(angle / car->Steer.MaxSteerAngle * SetSteerAngleMultiplayer(), -1,
                                 1);
}

bool PositioningAIControl::BeginRouteStep(bool releaseHandBrake) {
    // Tested before the progress moves, so the car is stopped on the step after the one that
    // reaches the end.
    if (Finished()) {
        handBrake_ = true;
        horizontal_ = 0;
        SetVertical(0);
        return false;
    }
    if (releaseHandBrake) handBrake_ = false;
    UpdateProgress();
    if (reverse_) {
        ReverseMove();
        return false;
    }
    return true;
}

bool PositioningAIControl::ObstacleCheckDue(float now, float& lastCheck, float delay,
                                            float& distanceToAhead) {
    if (now - lastCheck < delay) return false;
    aheadRb_.reset();
    lastCheck = now;
    // Starts at the largest float so that whichever hit comes first counts as nearer.
    distanceToAhead = std::numeric_limits<float>::max();
    return true;
}

}  // namespace Torvek
