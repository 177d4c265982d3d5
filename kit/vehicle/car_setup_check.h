#pragma once
// What a car's settings must hold before it can drive: a forward gear,
// positive finite ratios, wheels of a real size and weight, a body with mass.
// Content that breaks these would read past the gear table or divide by zero
// in the wheel model; such a car is disabled at creation with an error line.

#include <string>

namespace Torvek {

class CarController;

struct CarSetupCheck {
    static constexpr float kMinWheelRadius = 0.05f;  ///< m
    static constexpr float kMaxWheelRadius = 5.0f;   ///< m
    static constexpr float kMinWheelMass = 0.1f;     ///< kg
    static constexpr float kMaxWheelMass = 5000.0f;  ///< kg
    static constexpr float kMinBodyMass = 1.0f;      ///< kg
    static constexpr float kMaxBodyMass = 1.0e6f;    ///< kg
    static constexpr float kMaxRatio = 1000.0f;

    /// Empty when the car can drive, else the first problem in plain words.
    static std::string Problem(const CarController& car);
};

}  // namespace Torvek
