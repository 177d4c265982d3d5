#pragma once
// Four wheels' friction curves side by side, one per lane, for the wheel
// model's sub-steps. evaluate() gives each lane the bits that lane's
// WheelFrictionCurve::evaluate gives, with both pieces worked out and the
// right one picked instead of a branch.

#include "engine/physics/float_lanes.h"
#include "engine/physics/wheel_friction_curve.h"

namespace engine {

template <class V>
struct FrictionCurveLanesOf {
    using M = lanes::MaskOf<V>;
    V extremumSlip;
    V extremumValue;
    V asymptoteSlip;
    V asymptoteValue;
    V stiffness;
    M asymptoteAfter;   ///< the asymptote comes after the extremum
    M asymptoteBefore;  ///< it does not (the curve is flat from the extremum)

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
    [[gnu::always_inline]] V evaluate(V slip) const {
        const V s = lanes::abs(slip);
        const V a = s / extremumSlip;
        const V rise = extremumValue * (-a * a * a + a * a + a);
        const V b = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
        const V fall =
            extremumValue + (asymptoteValue - extremumValue) * (3.0f * b * b - 2.0f * b * b * b);
        const M flat =
            ((s >= asymptoteSlip) & asymptoteAfter) | ((s >= extremumSlip) & asymptoteBefore);
        const V tail = flat ? asymptoteValue : extremumValue;
        return s < extremumSlip ? rise : (s < asymptoteSlip ? fall : tail);
    }

    /// Calls fn(field of each record, ...) for every field, in one order.
    template <class Fn, class... R>
    static void eachField(Fn&& fn, R&... r) {
        fn(r.extremumSlip...);
        fn(r.extremumValue...);
        fn(r.asymptoteSlip...);
        fn(r.asymptoteValue...);
        fn(r.stiffness...);
        fn(r.asymptoteAfter...);
        fn(r.asymptoteBefore...);
    }
};

using FrictionCurveLanes = FrictionCurveLanesOf<lanes::F4>;

}  // namespace engine
