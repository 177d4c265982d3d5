/*
 * Turns a car's live state into sound once a frame. The first frame looks up the car, silences
 * loops for features it lacks and subscribes to its backfire event; a vehicle that is not a car
 * disables the component. From then on each frame hands one car pointer to the turbo, boost and
 * engine updaters, while backfires arrive through the event, apart from that order. Removal drops
 * the subscription before the base class cleans up.
 */
#include "kit/presentation/car_sfx.h"

#include "engine/audio/audio_clip_asset.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "kit/core/extensions.h"
#include "kit/vehicle/car_controller.h"

namespace Torvek {

namespace {

// Our own stream, so presentation never shifts the draws the physics makes
// (backfires), and a run stays the same with or without sound and effects.
constexpr std::uint64_t kRandomSeed = 0x5f3759dfu;
}  // namespace

void CarSFX::onFirstFrame() {
    VehicleSFX::onFirstFrame();
    car_.reset(dynamic_cast<CarController*>(Vehicle()));
    if (!car_) {
        engine::Log::error("[{0}] CarSFX without CarController in parent", name());
        setUpOk_ = false;
        setEnabled(false);
        return;
    }
    // Adding order() gives components of different order their own clip sequence, and the same
    // order repeats the same one.
    ownRandom_.setSeed(kRandomSeed + order());
    // The updaters return early when a feature is off, so a loop already playing would never be
    // stopped later.
    if (auto* boost = BoostSource.get(); boost && !car_->Engine.EnableBoost) boost->stop();
    if (auto* turbo = TurboSource.get(); turbo && !car_->Engine.EnableTurbo) turbo->stop();
    UpdateTurbo(car_.get());
    UpdateBoost(car_.get());
    backFireSub_ = car_->BackFireAction.subscribe([this] { OnBackFire(); });
}

void CarSFX::UpdateTurbo(CarController* car) {
    engine::AudioSource* turbo = TurboSource.get();
    if (!car || !car->Engine.EnableTurbo || !turbo) return;
    // At pressure 0.5 the default limits give volume 0.25 and pitch 1.0.
    const float x = MathExtentions::Clamp(car->CurrentTurbo());
    turbo->setVolume(x * MaxTurboVolume);
    turbo->setPitch(MinTurboPith + x * (MaxTurboPith - MinTurboPith));

    // A running gear change counts as a lift, so a shift at full throttle can blow off too.
    const bool lifted = car->CurrentAcceleration() < kBlowOffThrottle || car->ChangeGearTimer() > 0;
    const auto now = static_cast<float>(world()->time().realtimeSinceStartup);
    if (car->CurrentTurbo() > kBlowOffTurbo && lifted &&
        now - lastBlowOffTime_ > MinTimeBetweenBlowOffSounds) {
        if (auto* other = OtherEffectsSource.get())
            other->playOneShot(TurboBlowOffClip.get(), MaxBlowOffVolume * car->CurrentTurbo());
        lastBlowOffTime_ = now;
    }
}

void CarSFX::UpdateBoost(CarController* car) {
    engine::AudioSource* boost = BoostSource.get();
    if (!car || !car->Engine.EnableBoost || !boost) return;
    // Comparing with isPlaying() keeps play() and stop() to the moments when the state changes.
    if (car->InBoost() && !boost->isPlaying())
        boost->play();
    else if (!car->InBoost() && boost->isPlaying())
        boost->stop();
}

void CarSFX::UpdateEngine(CarController* car) {
    engine::AudioSource* engine = EngineSource.get();
    if (!car || !engine) return;
    const float span = car->MaxRPM() - car->MinRPM();
    // An empty or negative rev range would break the division, so it gives the idle pitch. With
    // 1000 to 7000 rpm, 4000 rpm gives 0.5 and a default pitch of 1.0.
    const float revs =
        span > 0 ? MathExtentions::Clamp((car->EngineRPM() - car->MinRPM()) / span) : 0.0f;
    engine->setPitch(MinEnginePitch + (MaxEnginePitch - MinEnginePitch) * revs);
}

void CarSFX::onFrame() {
    VehicleSFX::onFrame();
    CarController* car = car_.get();
    if (!setUpOk_ || !car) return;
    UpdateTurbo(car);
    UpdateBoost(car);
    UpdateEngine(car);
}

void CarSFX::OnBackFire() {
    const auto n = static_cast<int>(BackFireClips.size());
    engine::AudioSource* other = OtherEffectsSource.get();
    // These checks come before the draw, so an empty list or a disabled component uses up no
    // random number.
    if (n < 1 || !other || !isActiveAndEnabled()) return;
    // Every clip of the list can sound, the last one included.
    other->playOneShot(BackFireClips[static_cast<size_t>(random_->range(0, n))].get());
}

void CarSFX::onRemoved() {
    // If the car went first, the reference is empty and there is nothing left to unsubscribe from.
    if (CarController* car = car_.get()) car->BackFireAction.unsubscribe(backFireSub_);
    VehicleSFX::onRemoved();
}

void CarSFX::reflect(engine::Reflector& r) {
    VehicleSFX::reflect(r);
    r("EngineSource", EngineSource)("MinEnginePitch", MinEnginePitch)("MaxEnginePitch",
                                                                      MaxEnginePitch);
    r("TurboSource", TurboSource)("TurboBlowOffClip", TurboBlowOffClip);
    r("MaxBlowOffVolume", MaxBlowOffVolume)("MinTimeBetweenBlowOffSounds",
                                            MinTimeBetweenBlowOffSounds);
    r("MaxTurboVolume", MaxTurboVolume)("MinTurboPith", MinTurboPith)("MaxTurboPith", MaxTurboPith);
    r("BoostSource", BoostSource)("BackFireClips", BackFireClips);
    r("OtherEffectsSource", OtherEffectsSource);
}

}  // namespace Torvek
