#pragma once
// Tyre grip against slip, in two pieces: a rise to the extremum with zero
// slope at the top, then an S-shaped fall (or rise) to the asymptote, flat
// beyond it. The tyre's force is evaluate(slip) × stiffness × load.

#include <cmath>

namespace engine {

class Reflector;

struct WheelFrictionCurve {
    float extremumSlip = 0.4f;    ///< slip at the peak (ratio, or rad sideways)
    float extremumValue = 1.0f;   ///< grip at the peak
    float asymptoteSlip = 0.8f;   ///< slip from which grip stays flat
    float asymptoteValue = 0.5f;  ///< grip beyond the asymptote
    float stiffness = 1.0f;       ///< multiplies the whole curve; surfaces change it

    /// Curve value at |slip|, before stiffness. Inline: the wheel model
    /// calls it twice per wheel and sub-step.
    float evaluate(float slip) const {
        const float s = std::abs(slip);
        if (s < extremumSlip) {
            const float a = s / extremumSlip;
            return extremumValue * (-a * a * a + a * a + a);
        }
        if (s < asymptoteSlip) {
            const float a = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
            return extremumValue + (asymptoteValue - extremumValue) * (3 * a * a - 2 * a * a * a);
        }
        // Past the asymptote, or a curve whose asymptote comes before its extremum.
        return s >= asymptoteSlip && asymptoteSlip > extremumSlip   ? asymptoteValue
               : s >= extremumSlip && extremumSlip >= asymptoteSlip ? asymptoteValue
                                                                    : extremumValue;
    }
    /// Slip from which the curve stays at asymptoteValue.
    float flatSlip() const { return asymptoteSlip > extremumSlip ? asymptoteSlip : extremumSlip; }
    /// Largest value the curve reaches, before stiffness.
    float peak() const { return extremumValue > asymptoteValue ? extremumValue : asymptoteValue; }

    void reflect(Reflector& r);
};

}  // namespace engine
