#pragma once
// Tyre grip against slip, in two pieces: a rise to the extremum with zero
// slope at the top, then an S-shaped fall (or rise) to the asymptote, flat
// beyond it. The tyre's force is evaluate(slip) × stiffness × load.

namespace engine {

class Reflector;

struct WheelFrictionCurve {
    float extremumSlip = 0.4f;    ///< slip at the peak (ratio, or rad sideways)
    float extremumValue = 1.0f;   ///< grip at the peak
    float asymptoteSlip = 0.8f;   ///< slip from which grip stays flat
    float asymptoteValue = 0.5f;  ///< grip beyond the asymptote
    float stiffness = 1.0f;       ///< multiplies the whole curve; surfaces change it

    /// Curve value at |slip|, before stiffness.
    float evaluate(float slip) const;
    /// Largest value the curve reaches, before stiffness.
    float peak() const { return extremumValue > asymptoteValue ? extremumValue : asymptoteValue; }

    void reflect(Reflector& r);
};

}  // namespace engine
