#pragma once
// Air drag on a body: ½·ρ·Cd·A·v² against its velocity, applied as a force
// every physics step. With it a car's top speed is where its power meets the
// air, and coasting slows it as a real car slows.

#include "engine/core/component.h"

namespace engine {

class RigidBody;

struct AirDragSettings {
    float dragCoefficient = 0.32f;  ///< Cd, dimensionless, ≥ 0 (cars 0.25–0.5)
    float frontalArea = 2.0f;       ///< A, m², ≥ 0
    float airDensity = 1.2f;        ///< ρ, kg/m³, ≥ 0 (sea level, 20 °C)
};

class AirDrag : public Component {
public:
    AirDragSettings settings;

    /// N against the motion at `speed` m/s.
    float forceAt(float speed) const;

    void onCreated() override;
    void onPhysicsStep() override;
    void reflect(Reflector& r) override;

private:
    Ref<RigidBody> body_;  ///< reads as absent once the body is removed
};

}  // namespace engine
