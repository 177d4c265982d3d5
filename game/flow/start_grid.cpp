/*
 * Runs the start of a race from the frame and physics callbacks: it wakes the opponents, holds the
 * active cars until the count runs out, then releases them and switches itself off. The clock
 * starts in the first frame update, and the count uses the time since then. HoldAll is repeated in
 * both callbacks until go, because a car may be switched on or given a new control in between.
 */
#include "game/flow/start_grid.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/ui/ui_text.h"
#include "game/flow/start_hold.h"
#include "kit/vehicle/car_controller.h"

#include <cmath>

void StartGrid::reflect(engine::Reflector& r) {
    r("Opponents", Opponents)("CountdownSeconds", CountdownSeconds);
    r("GoShownSeconds", GoShownSeconds)("CountdownText", CountdownText);
}

double StartGrid::RaceTime() const {
    if (!Racing() || !world()) return 0.0;
    return world()->time().time - goTime_;
}

void StartGrid::HoldAll() {
    // No allocation: the scene's objects are walked in place.
    for (engine::GameObject* o : world()->objects()) {
        // Inactive cars are passed over now and caught by a later call once they are switched on.
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        auto* car = o->getComponent<Torvek::CarController>();
        if (!car || car->destroyed()) continue;
        auto* hold = o->getComponent<StartHold>();
        if (!hold) hold = o->addComponent<StartHold>();
        hold->Hold(*car);
    }
}

void StartGrid::ReleaseAll() {
    for (engine::GameObject* o : world()->objects()) {
        if (o->destroyed()) continue;
        auto* hold = o->getComponent<StartHold>();
        auto* car = o->getComponent<Torvek::CarController>();
        // The control is handed back before the hold is destroyed, so the car is not left pointing
        // at a dead object.
        if (hold && car) hold->Release(*car);
        if (hold) world()->destroy(hold);
    }
}

void StartGrid::ShowCount(double t) {
    engine::UIText* label = CountdownText.get();
    if (!label) return;
    int n;
    // With 3 s to count, t = 0.5 gives ceil(2.5) = 3 and t = 2.0 gives 1; from 3.0 up to 4.0 n is
    // 0, and after that -1.
    if (t < CountdownSeconds)
        n = static_cast<int>(std::ceil(CountdownSeconds - t));
    else
        n = t < CountdownSeconds + GoShownSeconds ? 0 : -1;
    if (n == shown_) return;
    shown_ = n;
    label->gameObject().setActive(n >= 0);
    if (n > 0) label->setText(std::to_string(n));
    if (n == 0) label->setText("GO!");
}

void StartGrid::onPhysicsStep() {
    // Drivers bound during this step's start are held before they push.
    if (!released_ && opponentsOut_) HoldAll();
}

void StartGrid::onFrame() {
    engine::World& w = *world();
    if (!opponentsOut_) {
        for (const auto& o : Opponents)
            if (engine::GameObject* car = o.get()) car->setActive(true);
        opponentsOut_ = true;
        startTime_ = w.time().time;
    }
    const double t = w.time().time - startTime_;
    if (!released_) {
        if (t >= CountdownSeconds) {
            released_ = true;
            goTime_ = w.time().time;
            ReleaseAll();
            engine::Log::info("[StartGrid] Go at {0:.2f} s", goTime_);
        } else {
            HoldAll();
        }
    }
    ShowCount(t);
    // Without a label ShowCount returns early and shown_ never reaches -1, hence the second test.
    if (released_ && (shown_ == -1 || !CountdownText)) setEnabled(false);
}
