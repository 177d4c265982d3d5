#pragma once
// How a trailer's coupling joint is set up: its axis, which of its six axes
// move (0 locked, 1 limited, 2 free), the angle limits and what breaks it.

#include "engine/core/math.h"

namespace engine {
class Reflector;
}

namespace Torvek {

struct ConfigurableJointConfig {
    engine::Vec3 Axis{0, 1, 0};  ///< primary axis in the trailer's space
    int XMotion = 0;
    int YMotion = 1;
    int ZMotion = 0;
    int AngularXMotion = 1;
    int AngularYMotion = 1;
    int AngularZMotion = 1;
    float HighAngularXLimit = 100;  ///< degrees
    float LowAngularXLimit = -100;  ///< degrees
    float AngularYLimit = 20;       ///< degrees
    float AngularZLimit = 13;       ///< degrees
    float BrakeForce = 5000000;     ///< N that breaks the joint
    float BreakTorque = 5000000;    ///< N·m that breaks the joint

    void reflect(engine::Reflector& r);
};

}  // namespace Torvek
