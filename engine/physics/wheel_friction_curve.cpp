#include "engine/physics/wheel_friction_curve.h"

#include "engine/core/reflect.h"

#include <cmath>

namespace engine {

float WheelFrictionCurve::evaluate(float slip) const {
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

void WheelFrictionCurve::reflect(Reflector& r) {
    r("extremumSlip", extremumSlip);
    r("extremumValue", extremumValue);
    r("asymptoteSlip", asymptoteSlip);
    r("asymptoteValue", asymptoteValue);
    r("stiffness", stiffness);
}

}  // namespace engine
