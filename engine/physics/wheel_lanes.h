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

struct WheelLanes {
    using F4 = lanes::F4;
    using M4 = lanes::M4;

    // The contact, fixed over the step; zero where a wheel is off the ground.
    M4 grounded;
    F4 relX, relY, relZ;                    ///< m, force point from the centre of mass, world
    F4 groundVelX, groundVelY, groundVelZ;  ///< m/s, of the ground under the wheel
    F4 normalX, normalY, normalZ;
    F4 forwardX, forwardY, forwardZ;
    F4 sideX, sideY, sideZ;
    F4 weight;  ///< N, the sprung mass's weight along the normal

    // The wheel's settings for this step.
    F4 radius;          ///< m
    F4 spinPerTorque;   ///< rad/s per N·m over one sub-step (h / inertia)
    F4 dampingDivisor;  ///< the spin divides by this each sub-step
    F4 motor;           ///< N·m
    F4 brake;           ///< N·m
    F4 spring;          ///< N/m
    F4 springRest;      ///< m of compression the spring holds at no force
    F4 damper;          ///< N·s/m
    F4 travel;          ///< m
    F4 sprungMass;      ///< kg, floored
    F4 capXDivisor;     ///< h × (1/m + r²/I): slip speed to the force that stops it
    F4 rolling;         ///< rolling resistance coefficient on this surface
    F4 forwardPeak;     ///< peak × stiffness of the forward curve
    F4 sidePeak;        ///< peak × stiffness of the sideways curve
    F4 slidingShare;    ///< forward asymptote over peak, for traction control
    M4 antiLock;
    M4 tractionControl;
    FrictionCurveLanes forwardCurve, sideCurve;

    // Carried through the sub-steps.
    F4 omega;                                           ///< rad/s
    F4 compression;                                     ///< m
    F4 groundImpulseX, groundImpulseY, groundImpulseZ;  ///< N·s given to the ground's body

    // Of the last sub-step.
    F4 load;         ///< N
    F4 brakeTorque;  ///< N·m against the spin (rolling included)
    F4 forwardSlip;
    F4 sideTan;  ///< tan of the sideways slip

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
    /// One body's sub-steps, one at a time.
    struct Stepper;
    /// One sub-step of `h` s (in every lane) at the body's `v` and `w`
    /// (each component in every lane): this record's share of the body's
    /// change, as {x, y, z, 0}, N·s and N·m·s.
    void substep(F4 h, const F4 v[3], const F4 w[3], F4& linear, F4& angular);
    /// substeps() as built for the baseline and, on x86-64, for AVX.
    static void runSubsteps(Run a, Run b);
    static void runSubstepsAvx(Run a, Run b);
};

}  // namespace engine::detail
