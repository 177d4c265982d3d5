/*
 * Lists the curve's five numbers for a Reflector, each under a fixed name; the curve maths is
 * inline elsewhere.
 */
#include "engine/physics/wheel_friction_curve.h"

#include "engine/core/reflect.h"

namespace engine {

void WheelFrictionCurve::reflect(Reflector& r) {
    r("extremumSlip", extremumSlip);
    r("extremumValue", extremumValue);
    r("asymptoteSlip", asymptoteSlip);
    r("asymptoteValue", asymptoteValue);
    r("stiffness", stiffness);
}

}  // namespace engine
