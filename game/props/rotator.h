#pragma once
// Turns its object about one of its own axes at a steady rate: turbine
// blades, a turntable.

#include "engine/core/component.h"
#include "engine/core/reflect.h"

#include <span>

enum class RotationDirection { animateRotationX = 0, animateRotationY = 1, animateRotationZ = 2 };

inline auto enumEntries(RotationDirection) {
    static constexpr engine::EnumEntry<RotationDirection> kNames[] = {
        {RotationDirection::animateRotationX, "animateRotationX"},
        {RotationDirection::animateRotationY, "animateRotationY"},
        {RotationDirection::animateRotationZ, "animateRotationZ"}};
    return std::span(kNames);
}

class Rotator : public engine::Component {
public:
    RotationDirection directionRotation = RotationDirection::animateRotationY;
    float rotationSpeed = 30.0f;  ///< degrees per second

    void onFrame() override;
    void reflect(engine::Reflector& r) override;
};
