#pragma once
// A control source whose six values are plain fields, set by whoever drives
// the car from code: the test bench, tests, a replay.

#include "kit/vehicle/i_car_control.h"

namespace Torvek {

class ScriptedCarControl : public ICarControl {
public:
    float AccelerationValue = 0;  ///< 0..1
    float BrakeReverseValue = 0;  ///< 0..1
    float HorizontalValue = 0;    ///< −1..1
    float PitchValue = 0;         ///< −1..1
    bool HandBrakeValue = false;
    bool BoostValue = false;

    float Acceleration() const override { return AccelerationValue; }
    float BrakeReverse() const override { return BrakeReverseValue; }
    float Horizontal() const override { return HorizontalValue; }
    float Pitch() const override { return PitchValue; }
    bool HandBrake() const override { return HandBrakeValue; }
    bool Boost() const override { return BoostValue; }

    void Release() { *this = ScriptedCarControl{}; }
};

}  // namespace Torvek
