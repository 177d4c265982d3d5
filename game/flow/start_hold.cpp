/*
 * Puts itself in place of a car's control and later gives the old one back. The old control is
 * kept as a raw pointer, paired with a component reference when it is a component, so that a
 * destroyed driver reads as null.
 */
#include "game/flow/start_hold.h"

#include "kit/vehicle/car_controller.h"

Torvek::ICarControl* StartHold::inner() const {
    if (innerIsComponent_ && !innerComponent_) return nullptr;
    return inner_;
}

float StartHold::Horizontal() const {
    const Torvek::ICarControl* c = inner();
    return c ? c->Horizontal() : 0.0f;
}

bool StartHold::Holding(const Torvek::CarController& car) const {
    return car.CarControl() == this;
}

void StartHold::Hold(Torvek::CarController& car) {
    Torvek::ICarControl* current = car.CarControl();
    // Recording the hold as its own inner control would make Horizontal call itself without end.
    if (current == this) return;
    inner_ = current;
    auto* component = dynamic_cast<engine::Component*>(current);
    innerIsComponent_ = component != nullptr;
    innerComponent_.reset(component);
    car.SetCarControl(this);
}

void StartHold::Release(Torvek::CarController& car) {
    // A control the car was given after the hold is left in place.
    if (car.CarControl() == this) car.SetCarControl(inner());
}
