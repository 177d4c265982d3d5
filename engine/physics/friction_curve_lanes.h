#pragma once
// Four wheels' friction curves side by side, one per lane, for the wheel
// model's sub-steps. evaluate() gives each lane the bits that lane's
// WheelFrictionCurve::evaluate gives, with both pieces worked out and the
// right one picked instead of a branch.

#include "engine/physics/float_lanes.h"
#include "engine/physics/wheel_friction_curve.h"

namespace engine {

struct FrictionCurveLanes {
    lanes::F4 extremumSlip;
    lanes::F4 extremumValue;
    lanes::F4 asymptoteSlip;
    lanes::F4 asymptoteValue;
    lanes::F4 stiffness;
    lanes::M4 asymptoteAfter;   ///< the asymptote comes after the extremum
    lanes::M4 asymptoteBefore;  ///< it does not (the curve is flat from the extremum)

    void set(int lane, const WheelFrictionCurve& c) {
        extremumSlip[lane] = c.extremumSlip;
        extremumValue[lane] = c.extremumValue;
        asymptoteSlip[lane] = c.asymptoteSlip;
        asymptoteValue[lane] = c.asymptoteValue;
        stiffness[lane] = c.stiffness;
        asymptoteAfter[lane] = c.asymptoteSlip > c.extremumSlip ? -1 : 0;
        asymptoteBefore[lane] = c.extremumSlip >= c.asymptoteSlip ? -1 : 0;
    }

    /// Curve value at |slip|, before stiffness.
    lanes::F4 evaluate(lanes::F4 slip) const {
        using lanes::F4;
        using lanes::M4;
        const F4 s = lanes::abs(slip);
        const F4 a = s / extremumSlip;
        const F4 rise = extremumValue * (-a * a * a + a * a + a);
        const F4 b = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
        const F4 fall =
            extremumValue + (asymptoteValue - extremumValue) * (3.0f * b * b - 2.0f * b * b * b);
        const M4 flat =
            ((s >= asymptoteSlip) & asymptoteAfter) | ((s >= extremumSlip) & asymptoteBefore);
        const F4 tail = flat ? asymptoteValue : extremumValue;
        return s < extremumSlip ? rise : (s < asymptoteSlip ? fall : tail);
    }
};

}  // namespace engine
