#pragma once
// What every computer driver shares: it is the car's control source
// (ICarControl) with the six values as plain state its subclass writes each
// physics step, it binds itself to the CarController on its object, holds
// the driving tuning, and may switch the boost on inside AITrigger volumes.
//
// It also keeps the common way out of a jam: a car that stands with a pedal
// pressed for ReverceWaitTime reverses for ReverceTime with the steering
// turned round; stuck again within BetweenReverceTimeForReset of that, it is
// put back on the road by CarController::ResetVehicle instead.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "kit/ai/base_ai_config.h"
#include "kit/vehicle/i_car_control.h"

namespace engine {
class Random;
}

namespace Torvek {

namespace GameBalance {
class BaseAIConfigAsset;
}
class AITrigger;
class CarController;

class BaseAIControl : public engine::Component, public ICarControl {
public:
    engine::Ref<GameBalance::BaseAIConfigAsset> AIConfigAsset;  ///< this car's tuning; may be empty

    float Acceleration() const override { return acceleration_; }
    float BrakeReverse() const override { return brakeReverse_; }
    float Horizontal() const override { return horizontal_; }
    float Pitch() const override { return pitch_; }
    bool HandBrake() const override { return handBrake_; }
    /// Only while inside the volume that switched it on; a volume whose
    /// AITrigger is taken away meanwhile ends it, as leaving it would.
    bool Boost() const override { return boost_ && activeTrigger_; }

    CarController* Car() const { return car_.get(); }
    /// Reversing manoeuvres started and resets made since set-up.
    int ReverseCount() const { return reverseCount_; }
    int ResetCount() const { return resetCount_; }
    bool Reverse() const { return reverse_; }

    /// The stream the boost draws come from; the process-wide one by default.
    void SetRandom(engine::Random* random);

    void onFirstFrame() override;
    void onPhysicsStep() override {}
    void onVolumeEntered(engine::Collider& other) override;
    void onVolumeLeft(engine::Collider& other) override;
    void reflect(engine::Reflector& r) override;

protected:
    /// Binds the car on this object and takes the tuning, or the defaults
    /// with "AIConfig not found". The pursuit driver's set-up.
    void BaseSetUp();
    /// Binds the CarController on this object; false when there is none.
    bool BindCar();
    void SetActiveTrigger(AITrigger* trigger);

    /// The combined pedal: writing v sets the throttle to max(v, 0) and the
    /// brake to max(−v, 0); reading gives the size of the demand.
    float Vertical() const { return acceleration_ + brakeReverse_; }
    void SetVertical(float v);

    /// The stuck test and its outcomes after the driving values of a step
    /// are set; `fullReverse` reverses at full power instead of with the
    /// pedal demand of the moment.
    void StuckStep(float speed, bool fullReverse);
    /// One step of a reversing manoeuvre: the values set when it began stand.
    void ReverseMove();
    float StepTime() const;
    float GameTime() const;

    float MaxSpeed() const { return baseAiConfig_.MaxSpeed; }
    float MinSpeed() const { return baseAiConfig_.MinSpeed; }
    float ReverceWaitTime() const { return baseAiConfig_.ReverceWaitTime; }
    float ReverceTime() const { return baseAiConfig_.ReverceTime; }
    float BetweenReverceTimeForReset() const { return baseAiConfig_.BetweenReverceTimeForReset; }
    float OffsetToTargetPoint() const { return baseAiConfig_.OffsetToTargetPoint; }
    float SpeedFactorToTargetPoint() const { return baseAiConfig_.SpeedFactorToTargetPoint; }
    float OffsetTurnPrediction() const { return baseAiConfig_.OffsetTurnPrediction; }
    float SpeedFactorToTurnPrediction() const { return baseAiConfig_.SpeedFactorToTurnPrediction; }
    float LookAngleSppedFactor() const { return baseAiConfig_.LookAngleSppedFactor; }
    float SetSteerAngleMultiplayer() const { return baseAiConfig_.SetSteerAngleMultiplayer; }

    ::Torvek::BaseAIConfig baseAiConfig_;
    float acceleration_ = 0;  ///< 0..1
    float brakeReverse_ = 0;  ///< 0..1
    float horizontal_ = 0;    ///< −1..1, positive right
    float pitch_ = 0;         ///< never written by a driver
    bool handBrake_ = false;
    bool boost_ = false;
    engine::Ref<CarController> car_;
    engine::Ref<AITrigger> activeTrigger_;

    bool reverse_ = false;
    float reverseTimer_ = 0;     ///< s, while stuck, then while reversing
    float lastReverceTime_ = 0;  ///< s of game time when the last reversing ended
    int reverseCount_ = 0;
    int resetCount_ = 0;

private:
    engine::Random* random_ = nullptr;
};

}  // namespace Torvek
