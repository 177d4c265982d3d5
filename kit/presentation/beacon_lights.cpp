/*
 * Gathers the lamps below this object into two groups on the first frame, then swaps the lit group
 * as time passes. SetFlashing restarts the phase at group 0, and each change of state reaches the
 * lamps through Show.
 */
#include "kit/presentation/beacon_lights.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "kit/presentation/light_object.h"

namespace Torvek {

void BeaconLights::onFirstFrame() {
    std::vector<LightObject*> found;
    gameObject().getComponentsInChildren<LightObject>(found, true);
    for (LightObject* lamp : found) {
        // Sides are judged in this object's own space, so the car's heading does not matter. A
        // lamp at exactly x 0 joins group 1.
        const engine::Vec3 at = transform().inverseTransformPoint(lamp->transform().position());
        lamps_[at.x < 0 ? 0 : 1].emplace_back(lamp);
    }
    SetFlashing(FlashOnStart);
}

void BeaconLights::SetFlashing(bool value) {
    flashing_ = value;
    group_ = 0;
    timer_ = 0;
    Show();
}

void BeaconLights::onFrame() {
    if (!started_) {
        // After the lamps applied their own start state.
        started_ = true;
        Show();
    }
    if (!flashing_) return;
    engine::World* w = world();
    // With a half period of zero the loop below would never end.
    if (!w || HalfPeriod <= 0) return;
    timer_ += w->time().deltaTime;
    if (timer_ < HalfPeriod) return;
    // A long frame may skip whole half periods; the phase stays true to the clock.
    while (timer_ >= HalfPeriod) {
        // With a half period of 0.25 s and 0.6 s on the timer, the group flips twice, ending where
        // it began with 0.1 s carried over.
        timer_ -= HalfPeriod;
        group_ = 1 - group_;
    }
    Show();
}

void BeaconLights::Show() {
    for (int g = 0; g < 2; ++g)
        for (auto& lamp : lamps_[g])
            if (LightObject* l = lamp.get()) l->Switch(flashing_ && g == group_, true);
}

void BeaconLights::reflect(engine::Reflector& r) {
    r("HalfPeriod", HalfPeriod);
    r("FlashOnStart", FlashOnStart);
}

}  // namespace Torvek
