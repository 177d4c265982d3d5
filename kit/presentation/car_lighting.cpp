/*
 * Works a vehicle's lamps by type: main, brake, reverse and turn signals. The first frame sorts
 * the child lamps into lists and subscribes to the car's gear changes or, on a trailer, to changes
 * of the towing car. Lightings are linked through AdditionalLighting, and a command given to one
 * runs on down the links, which is how a coupled trailer repeats its car's lamps. Reverse lamps
 * follow gear events, brake lamps are checked each frame, and a coroutine blinks the turn signals.
 */
#include "kit/presentation/car_lighting.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/render/environment.h"
#include "engine/render/render_world.h"
#include "kit/core/action_extentions.h"
#include "kit/presentation/beacon_lights.h"
#include "kit/vehicle/car_controller.h"
#include "kit/vehicle/trailer_controller.h"

namespace Torvek {

// For a car A linked to a trailer B, f runs on A and then on B. The check against the start ends a
// loop such as A, B, A; the count limit ends one that never returns to the start, such as A, B, C,
// B.
template <class F>
void CarLighting::ForChain(F&& f) {
    CarLighting* l = this;
    for (int i = 0; l && i < kMaxChain; ++i) {
        f(*l);
        l = l->AdditionalLighting();
        if (l == this) break;  // a loop of lightings repeats nothing twice
    }
}

void CarLighting::onFirstFrame() {
    std::vector<LightObject*> lamps;
    gameObject().getComponentsInChildren<LightObject>(lamps, true);
    for (LightObject* lamp : lamps) {
        if (lamp->gameObject().getComponentInParent<BeaconLights>()) continue;  // a roof bar's own
        switch (lamp->CarLightType) {
            case CarLightType::Main:
                MainLights.emplace_back(lamp);
                break;
            case CarLightType::Brake:
                BrakeLights.emplace_back(lamp);
                break;
            case CarLightType::TurnLeft:
                LeftTurnLights.emplace_back(lamp);
                break;
            case CarLightType::TurnRight:
                RightTurnLights.emplace_back(lamp);
                break;
            case CarLightType::Reverse:
                ReverseLights.emplace_back(lamp);
                break;
        }
    }
    // Without a CarController on this object, as on a plain trailer, this sets no car; reverse and
    // brake then arrive only through the towing car's chain.
    SetCar(gameObject().getComponent<CarController>());
    if (auto* trailer = gameObject().getComponent<TrailerController>()) {
        trailer_.reset(trailer);
        trailerSub_ = trailer->OnConnectedCarChanged.subscribe(
            [this](CarController* previous, CarController* next) {
                OnTrailerCarChanged(previous, next);
            });
        // A trailer coupled before this point raised its event before anyone here was listening,
        // so the link is made by hand, with no previous car.
        if (CarController* car = trailer->ConnectedToCar()) OnTrailerCarChanged(nullptr, car);
    }
    for (auto* list :
         {&MainLights, &ReverseLights, &BrakeLights, &LeftTurnLights, &RightTurnLights})
        for (auto& lamp : *list)
            if (LightObject* l = lamp.get()) l->TryInitSoftSwitch();
}

void CarLighting::SetCar(CarController* car) {
    // The old car's gear changes will no longer be heard, so its reverse lamps are put out now;
    // otherwise they could stay lit.
    if (CarController* old = car_.get()) {
        old->OnChangeGearAction.unsubscribe(gearSub_);
        SetActiveReverse(false);
    }
    car_.reset(car);
    if (car) gearSub_ = car->OnChangeGearAction.subscribe([this](int gear) { OnChangeGear(gear); });
}

void CarLighting::OnTrailerCarChanged(CarController* previous, CarController* next) {
    // The old car is unlinked only if it still points here, so a link it has since made to another
    // trailer is left alone.
    if (previous)
        if (auto* lighting = previous->gameObject().getComponent<CarLighting>();
            lighting && lighting->AdditionalLighting() == this)
            lighting->SetAdditionalLighting(nullptr);
    if (!next) {
        // The switch-off starts at this lighting, so it reaches the trailer and anything linked
        // behind it, but not the car it has left.
        SwithOffAllLights();
        return;
    }
    if (auto* lighting = next->gameObject().getComponent<CarLighting>())
        lighting->SetAdditionalLighting(this);
}

bool CarLighting::SceneIsDark() const {
    engine::World* w = world();
    return w && engine::RenderWorld::of(*w).environment().isDark();
}

void CarLighting::OnChangeGear(int gear) {
    // Gear -1 lights the reverse lamps; 0 and above put them out.
    SetActiveReverse(gear < 0);
}

void CarLighting::onFrame() {
    CarController* car = Car();
    if (!startLightsChecked_) {
        // After every lamp's own start state is applied: in a dark scene a car
        // sets off with its headlights on (a trailer's follow its car's).
        startLightsChecked_ = true;
        // SwitchMainLights is a toggle, so without the test for lamps already on, this would put
        // out headlights switched on before the first update.
        if (car && !trailer_ && !mainLightsIsOn_ && SceneIsDark()) SwitchMainLights();
    }
    // Having no car counts as not braking. Only a change is passed on, so lamps and listeners are
    // not called again on every frame of a long stop.
    const bool b = car && car->CurrentBrake() > 0;
    if (b != inBrake_) {
        inBrake_ = b;
        SetActiveBrake(b);
    }
}

// Listeners are told even when the list is empty or its lamps are gone, so the event reports the
// command and not what is actually lit.
void CarLighting::SetActiveOwn(CarLightType type, std::vector<engine::Ref<LightObject>>& lamps,
                               bool value) {
    for (auto& lamp : lamps)
        if (LightObject* l = lamp.get()) l->Switch(value, false);
    ActionExtentions::SafeInvoke(OnSetActiveLight, type, value);
}

void CarLighting::SetActiveMainLights(bool value) {
    // Each lighting in the chain switches its own list and raises its own event.
    ForChain([value](CarLighting& l) { l.SetActiveOwn(CarLightType::Main, l.MainLights, value); });
}

void CarLighting::SetActiveBrake(bool value) {
    ForChain(
        [value](CarLighting& l) { l.SetActiveOwn(CarLightType::Brake, l.BrakeLights, value); });
}

void CarLighting::SetActiveReverse(bool value) {
    ForChain(
        [value](CarLighting& l) { l.SetActiveOwn(CarLightType::Reverse, l.ReverseLights, value); });
}

void CarLighting::SwitchMainLights() {
    // Only this lighting's own lamps count: a car without main lamps does not switch its trailer's
    // either.
    if (MainLights.empty()) return;
    mainLightsIsOn_ = !mainLightsIsOn_;
    SetActiveMainLights(mainLightsIsOn_);
}

void CarLighting::SwithOffAllLights() {
    // The toggle starts from off again, so the next press lights the lamps.
    mainLightsIsOn_ = false;
    SetActiveMainLights(false);
    SetActiveBrake(false);
    SetActiveReverse(false);
    TurnsEnable(TurnsStates::Off);
}

void CarLighting::TurnsEnable(TurnsStates state) {
    ForChain([state](CarLighting& l) { l.TurnsEnableOwn(state); });
}

// From Off, Left starts the blinking; a second Left finds the same state, reports the signal as
// off and returns to Off. Right in place of that second press replaces the running routine with
// its own.
void CarLighting::TurnsEnableOwn(TurnsStates state) {
    // Has to come first: ActiveTurns still names the old signal's lamps here, and a routine left
    // running would blink against the new one.
    TurnsDisable();
    if (currentTurnsState_ == state) {
        // Hazards are reported as the right-hand signal.
        if (state == TurnsStates::Left)
            ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnLeft, false);
        else if (state == TurnsStates::Right || state == TurnsStates::Alarm)
            ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnRight, false);
        currentTurnsState_ = TurnsStates::Off;
        return;
    }
    currentTurnsState_ = state;
    // Off blinks nothing: no routine to run.
    if (state != TurnsStates::Off) turnsCotoutine_ = startRoutine(DoTurnsEnable(state));
}

// The routine may be stopped in its lit half, so the lamps are put out here and not left to the
// routine.
void CarLighting::TurnsDisable() {
    if (turnsCotoutine_) stopRoutine(turnsCotoutine_);
    turnsCotoutine_ = {};
    for (auto& lamp : ActiveTurns)
        if (LightObject* l = lamp.get()) l->Switch(false, false);
}

// ActiveTurns is a member and not a local list because TurnsDisable needs it to know which lamps
// to darken once the routine has stopped.
engine::Routine CarLighting::DoTurnsEnable(TurnsStates state) {
    ActiveTurns.clear();
    switch (state) {
        case TurnsStates::Left:
            ActiveTurns = LeftTurnLights;
            ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnLeft, true);
            break;
        case TurnsStates::Right:
            ActiveTurns = RightTurnLights;
            ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnRight, true);
            break;
        case TurnsStates::Alarm:
            ActiveTurns = LeftTurnLights;
            // Hazards blink both sides as one list: two left and two right lamps make four that
            // switch together.
            ActiveTurns.insert(ActiveTurns.end(), RightTurnLights.begin(), RightTurnLights.end());
            ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnRight, true);
            break;
        case TurnsStates::Off:
            break;
    }
    // The loop has no end of its own and runs until TurnsDisable stops it. A full blink takes two
    // waits, so a half time of 0.5 s gives one blink a second.
    for (;;) {
        for (auto& lamp : ActiveTurns)
            if (LightObject* l = lamp.get()) l->Switch(true, false);
        co_await engine::WaitSeconds{TurnsSwitchHalfRepeatTime};
        for (auto& lamp : ActiveTurns)
            if (LightObject* l = lamp.get()) l->Switch(false, false);
        co_await engine::WaitSeconds{TurnsSwitchHalfRepeatTime};
    }
}

// The gear and trailer handlers capture this lighting, so both are unsubscribed before the
// references to their sources are dropped.
void CarLighting::onRemoved() {
    if (CarController* car = car_.get()) car->OnChangeGearAction.unsubscribe(gearSub_);
    // A car that pointed at these lamps reads them as absent once they are gone.
    if (TrailerController* trailer = trailer_.get())
        trailer->OnConnectedCarChanged.unsubscribe(trailerSub_);
    trailer_.reset();
    car_.reset();
}

// The lamp lists are not reflected here; the first frame builds them from the child objects.
void CarLighting::reflect(engine::Reflector& r) {
    r("TurnsSwitchHalfRepeatTime", TurnsSwitchHalfRepeatTime);
}

}  // namespace Torvek
