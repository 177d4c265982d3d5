/*
 * Gives computer drivers their shared groundwork: set-up, pedal state, the way out of a jam, and
 * boost inside trigger volumes. Set-up runs on the first frame and binds the car before taking the
 * tuning. StuckStep and ReverseMove share one timer, which measures first the wait and then the
 * reversing. Volume events go through SetActiveTrigger, which decides the boost.
 */
#include "kit/ai/base_ai_control.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "kit/ai/ai_trigger.h"
#include "kit/ai/base_ai_config_asset.h"
#include "kit/vehicle/car_controller.h"

namespace Torvek {

void BaseAIControl::reflect(engine::Reflector& r) {
    r("AIConfigAsset", AIConfigAsset);
}

void BaseAIControl::SetRandom(engine::Random* random) {
    random_ = random;
}

bool BaseAIControl::BindCar() {
    car_.reset(gameObject().getComponent<CarController>());
    if (!car_) return false;
    car_->SetCarControl(this);
    return true;
}

void BaseAIControl::onFirstFrame() {
    BaseSetUp();
}

void BaseAIControl::BaseSetUp() {
    if (!BindCar()) {
        engine::Log::error("[{0}] AI control without CarController", gameObject().name());
        setEnabled(false);
        return;
    }
    if (AIConfigAsset) {
        // Copied by value, so later edits to the shared asset don't reach this car.
        baseAiConfig_ = AIConfigAsset->AIConfig;
    } else {
        engine::Log::error("AIConfig not found");
        baseAiConfig_ = ::Torvek::BaseAIConfig{};
    }
}

void BaseAIControl::SetVertical(float v) {
    acceleration_ = std::max(v, 0.0f);
    brakeReverse_ = std::max(-v, 0.0f);
}

float BaseAIControl::StepTime() const {
    return fixedDeltaTime();
}

float BaseAIControl::GameTime() const {
    const engine::World* w = world();
    return w ? static_cast<float>(w->time().time) : 0.0f;
}

void BaseAIControl::StuckStep(float speed, bool fullReverse) {
    // Vertical sums both pedals, so pressing the brake at standstill counts as stuck too.
    const bool stuck = speed < 1 && Vertical() > 0.1f;
    if (!stuck) {
        reverseTimer_ = 0;
    } else if (reverseTimer_ < ReverceWaitTime()) {
        reverseTimer_ += StepTime();
    } else if (GameTime() - lastReverceTime_ > BetweenReverceTimeForReset()) {
        // With the default 6 s, a reversal that ended at 20 s and a new wait over at 23 s leaves 3
        // s, so the car resets below; at 27 s it reverses again.
        horizontal_ = -horizontal_;
        if (fullReverse) {
            acceleration_ = 0;
            brakeReverse_ = 1;
        } else {
            // A throttle of 0.4 becomes a brake of 0.4; a brake demand keeps its size.
            SetVertical(-(acceleration_ + brakeReverse_));
        }
        // ReverseMove counts from zero on this same timer.
        reverseTimer_ = 0;
        reverse_ = true;
        ++reverseCount_;
    } else {
        horizontal_ = 0;
        SetVertical(0);
        if (CarController* car = car_.get()) car->ResetVehicle();
        reverseTimer_ = 0;
        ++resetCount_;
    }
}

void BaseAIControl::ReverseMove() {
    if (reverseTimer_ < ReverceTime()) {
        reverseTimer_ += StepTime();
    } else {
        lastReverceTime_ = GameTime();
        reverseTimer_ = 0;
        reverse_ = false;
    }
}

void BaseAIControl::onVolumeEntered(engine::Collider& other) {
    AITrigger* trigger = other.gameObject().getComponent<AITrigger>();
    if (trigger && activeTrigger_.get() != trigger) SetActiveTrigger(trigger);
}

void BaseAIControl::onVolumeLeft(engine::Collider& other) {
    AITrigger* active = activeTrigger_.get();
    // When volumes overlap, the last one entered is active, so leaving an earlier one changes
    // nothing.
    if (active && &other.gameObject() == &active->gameObject()) SetActiveTrigger(nullptr);
}

void BaseAIControl::SetActiveTrigger(AITrigger* trigger) {
    AITrigger* old = activeTrigger_.get();
    // Boost is only ever on inside a boosting volume, so with no old
    // trigger left it came from one that was taken away: end it too.
    if (boost_ && (!old || old->BoostProbability > 0)) boost_ = false;
    activeTrigger_.reset(trigger);
    if (trigger && trigger->BoostProbability > 0) {
        engine::Random& rng = random_ ? *random_ : engine::Random::global();
        // One draw per activation: at probability 0.3, a draw of 0.2 boosts and 0.5 does not.
        if (rng.value() < trigger->BoostProbability) boost_ = true;
    }
}

}  // namespace Torvek
