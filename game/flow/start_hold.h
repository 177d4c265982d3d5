#pragma once
// Holds a car on the grid until the race starts: while it is the car's
// control source the throttle is shut and the hand brake on; steering still
// passes through, so the wheels can be set. Release hands the car back to
// the control it had (the player's input or its computer driver).

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "kit/vehicle/i_car_control.h"

namespace Torvek {
class CarController;
}

class StartHold : public engine::Component, public Torvek::ICarControl {
public:
    /// Puts the hold between the car and its current control; again after
    /// the car was given a new control, so late-bound drivers are held too.
    void Hold(Torvek::CarController& car);
    void Release(Torvek::CarController& car);
    bool Holding(const Torvek::CarController& car) const;

    float Acceleration() const override { return 0.0f; }
    float BrakeReverse() const override { return 0.0f; }
    float Horizontal() const override;
    float Pitch() const override { return 0.0f; }
    bool HandBrake() const override { return true; }
    bool Boost() const override { return false; }

private:
    Torvek::ICarControl* inner() const;

    Torvek::ICarControl* inner_ = nullptr;
    engine::Ref<engine::Component> innerComponent_;
    bool innerIsComponent_ = false;
};
