#pragma once
// The sounds only a car makes, on top of its tyres and impacts: the engine
// note (pitch from idle to the rev limit), the turbo whistle and the
// blow-off valve when the throttle lifts under pressure, the boost hiss,
// and backfire bangs when the car reports one.
//
// The blow-off spacing counts real seconds, so slow motion does not fire it
// more often; everything else follows game time.

#include "engine/core/random.h"
#include "kit/presentation/vehicle_sfx.h"

#include <vector>

namespace Torvek {

class CarController;

class CarSFX : public VehicleSFX {
public:
    engine::Ref<engine::AudioSource> EngineSource;  ///< looping engine note
    float MinEnginePitch = 0.5f;                    ///< at MinRPM
    float MaxEnginePitch = 1.5f;                    ///< at MaxRPM
    engine::Ref<engine::AudioSource> TurboSource;   ///< optional looping whistle
    engine::Ref<engine::AudioClipAsset> TurboBlowOffClip;
    float MaxBlowOffVolume = 0.5f;                 ///< at full turbo pressure
    float MinTimeBetweenBlowOffSounds = 1;         ///< s of real time
    float MaxTurboVolume = 0.5f;                   ///< whistle at full pressure
    float MinTurboPith = 0.5f;                     ///< whistle pitch at no pressure
    float MaxTurboPith = 1.5f;                     ///< whistle pitch at full pressure
    engine::Ref<engine::AudioSource> BoostSource;  ///< optional looping boost sound
    std::vector<engine::Ref<engine::AudioClipAsset>> BackFireClips;
    engine::Ref<engine::AudioSource> OtherEffectsSource;  ///< one-shots: blow-off, backfire

    static constexpr float kBlowOffTurbo = 0.2f;     ///< pressure needed for a blow-off
    static constexpr float kBlowOffThrottle = 0.2f;  ///< throttle below this counts as lifted

    CarController* Car() const { return car_.get(); }
    float LastBlowOffTime() const { return lastBlowOffTime_; }  ///< s of real time

    /// The stream backfire clips are drawn from; the component's own by default.
    void SetRandom(engine::Random* random) { random_ = random ? random : &ownRandom_; }

    void OnBackFire();
    void onFirstFrame() override;
    void onFrame() override;
    void onRemoved() override;
    void reflect(engine::Reflector& r) override;

private:
    // The car is passed in, looked up once a frame.
    void UpdateTurbo(CarController* car);
    void UpdateBoost(CarController* car);
    void UpdateEngine(CarController* car);

    engine::Ref<CarController> car_;
    float lastBlowOffTime_ = 0;
    engine::Subscription backFireSub_;
    engine::Random ownRandom_;
    engine::Random* random_ = &ownRandom_;
};

}  // namespace Torvek
