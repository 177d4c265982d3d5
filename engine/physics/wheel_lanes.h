#pragma once
// Up to four wheels of one body in the lanes of one record, for the wheel
// model's sub-steps (step 2 in wheel_collider.h). The vehicle solver fills a
// record per four wheels once per physics step; the sub-steps then run all
// of them side by side, with no branch per wheel: a wheel off the ground, or
// a lane with no wheel, carries no load and so pushes nothing, and its spin
// follows only its motor, brake and damping.

#include "engine/physics/float_lanes.h"
#include "engine/physics/friction_curve_lanes.h"

#include <span>

namespace engine {
class WheelCollider;
}

namespace engine::detail {

/// The records' fields, for lanes of type V: four (F4) or, for two bodies
/// at once under AVX, eight (F8).
template <class V>
struct WheelLanesOf {
    using M = lanes::MaskOf<V>;

    // The contact, fixed over the step; zero where a wheel is off the ground.
    M grounded;
    V relX, relY, relZ;                    ///< m, force point from the centre of mass, world
    V groundVelX, groundVelY, groundVelZ;  ///< m/s, of the ground under the wheel
    V normalX, normalY, normalZ;
    V forwardX, forwardY, forwardZ;
    V sideX, sideY, sideZ;
    V weight;  ///< N, the sprung mass's weight along the normal

    // The wheel's settings for this step.
    V radius;          ///< m
    V spinPerTorque;   ///< rad/s per N·m over one sub-step (h / inertia)
    V dampingDivisor;  ///< the spin divides by this each sub-step
    V motor;           ///< N·m
    V brake;           ///< N·m
    V spring;          ///< N/m
    V springRest;      ///< m of compression the spring holds at no force
    V damper;          ///< N·s/m
    V travel;          ///< m
    V sprungMass;      ///< kg, floored
    V capXDivisor;     ///< h × (1/m + r²/I): slip speed to the force that stops it
    V rolling;         ///< rolling resistance coefficient on this surface
    V forwardPeak;     ///< peak × stiffness of the forward curve
    V sidePeak;        ///< peak × stiffness of the sideways curve
    V slidingShare;    ///< forward asymptote over peak, for traction control
    M antiLock;
    M tractionControl;
    FrictionCurveLanesOf<V> forwardCurve, sideCurve;

    // Carried through the sub-steps.
    V omega;                                           ///< rad/s
    V compression;                                     ///< m
    V groundImpulseX, groundImpulseY, groundImpulseZ;  ///< N·s given to the ground's body

    // Of the last sub-step.
    V load;         ///< N
    V brakeTorque;  ///< N·m against the spin (rolling included)
    V forwardSlip;
    V sideTan;  ///< tan of the sideways slip

    /// What one sub-step gives the body, lane by lane, N·s and N·m·s, world.
    struct Push {
        V linX, linY, linZ, angX, angY, angZ;
    };
    /// One sub-step of `h` s (in every lane) at the body's `v` and `w`
    /// (each component in every lane of its body).
    [[gnu::always_inline]] inline Push substep(V h, const V v[3], const V w[3]);

    /// Calls fn(field of each record, ...) for every field, in one order.
    template <class Fn, class... R>
    static void eachField(Fn&& fn, R&... r);
};

struct WheelLanes : WheelLanesOf<lanes::F4> {
    using F4 = lanes::F4;
    using M4 = lanes::M4;

    /// Every lane empty: no wheel, no load, no spin.
    void clear();
    /// A wheel's spin and settings into `lane`, for sub-steps of `h` s; its
    /// contact, when it has one, goes in the fields above.
    void setWheel(int lane, const WheelCollider& wc, float h);

    /// The body's motion over one physics step and what the wheels give
    /// it; vectors as {x, y, z, 0}, world.
    struct Body {
        F4 v, w;                  ///< m/s and rad/s, integrated through the sub-steps
        float invMass = 0;        ///< 1/kg
        F4 invInertiaColumns[3];  ///< the inverse inertia tensor's columns
        F4 linearStep;            ///< m/s per sub-step from gravity and user forces
        F4 angularStep;           ///< rad/s per sub-step from user torques
        F4 totalLinear{};         ///< N·s, summed over the sub-steps
        F4 totalAngular{};        ///< N·m·s
    };

    /// `n` sub-steps of `h` s for the wheels in `blocks`, on `body`.
    struct Run {
        std::span<WheelLanes> blocks;
        int n = 0;
        float h = 0;
        Body* body = nullptr;  ///< none: no run
    };
    static void substeps(std::span<WheelLanes> blocks, int n, float h, Body& body);
    /// Two bodies' runs at once, each to the bits it gets alone; `b` may be
    /// no run.
    static void substeps(Run a, Run b);

private:
    struct Stepper;
    /// substeps() as built for the baseline and, on x86-64, for AVX, where
    /// two bodies with as many records share eight lanes.
    static void runSubsteps(Run a, Run b);
    static void runSubstepsAvx(Run a, Run b);
    static void runWide(Run a, Run b);
};

template <class V>
template <class Fn, class... R>
void WheelLanesOf<V>::eachField(Fn&& fn, R&... r) {
    fn(r.grounded...);
    fn(r.relX...), fn(r.relY...), fn(r.relZ...);
    fn(r.groundVelX...), fn(r.groundVelY...), fn(r.groundVelZ...);
    fn(r.normalX...), fn(r.normalY...), fn(r.normalZ...);
    fn(r.forwardX...), fn(r.forwardY...), fn(r.forwardZ...);
    fn(r.sideX...), fn(r.sideY...), fn(r.sideZ...);
    fn(r.weight...), fn(r.radius...), fn(r.spinPerTorque...), fn(r.dampingDivisor...);
    fn(r.motor...), fn(r.brake...), fn(r.spring...), fn(r.springRest...), fn(r.damper...);
    fn(r.travel...), fn(r.sprungMass...), fn(r.capXDivisor...), fn(r.rolling...);
    fn(r.forwardPeak...), fn(r.sidePeak...), fn(r.slidingShare...);
    fn(r.antiLock...), fn(r.tractionControl...);
    FrictionCurveLanesOf<V>::eachField(fn, r.forwardCurve...);
    FrictionCurveLanesOf<V>::eachField(fn, r.sideCurve...);
    fn(r.omega...), fn(r.compression...);
    fn(r.groundImpulseX...), fn(r.groundImpulseY...), fn(r.groundImpulseZ...);
    fn(r.load...), fn(r.brakeTorque...), fn(r.forwardSlip...), fn(r.sideTan...);
}

}  // namespace engine::detail
