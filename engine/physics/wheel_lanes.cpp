#include "engine/physics/wheel_lanes.h"

#include "engine/physics/anti_lock.h"
#include "engine/physics/rolling_resistance.h"
#include "engine/physics/traction_control.h"
#include "engine/physics/wheel_collider.h"

#include <algorithm>
#include <initializer_list>

namespace engine::detail {

namespace {

using lanes::F4;
using lanes::M4;

// Slip ratios never divide by less than this speed, m/s.
constexpr float kSlipSpeedFloor = 1.0f;

}  // namespace

void WheelLanes::clear() {
    const F4 zero = lanes::splat(0.0f);
    const M4 none = {0, 0, 0, 0};
    grounded = antiLock = tractionControl = none;
    relX = relY = relZ = groundVelX = groundVelY = groundVelZ = zero;
    normalX = normalY = normalZ = forwardX = forwardY = forwardZ = sideX = sideY = sideZ = zero;
    weight = radius = spinPerTorque = motor = brake = spring = springRest = damper = zero;
    travel = sprungMass = rolling = forwardPeak = sidePeak = slidingShare = zero;
    // Divisors of 1 keep an empty lane's numbers finite.
    dampingDivisor = capXDivisor = lanes::splat(1.0f);
    for (FrictionCurveLanes* c : {&forwardCurve, &sideCurve}) {
        c->extremumSlip = c->extremumValue = c->asymptoteValue = c->stiffness = zero;
        c->asymptoteSlip = lanes::splat(1.0f);
        c->asymptoteAfter = c->asymptoteBefore = none;
    }
    omega = compression = groundImpulseX = groundImpulseY = groundImpulseZ = zero;
    load = brakeTorque = forwardSlip = sideTan = zero;
}

void WheelLanes::setWheel(int lane, const WheelCollider& wc, float h) {
    const float inertia = 0.5f * wc.mass() * wc.radius() * wc.radius();
    omega[lane] = wc.state().angularVelocity;
    radius[lane] = wc.radius();
    spinPerTorque[lane] = h / inertia;
    dampingDivisor[lane] = 1.0f + h * wc.wheelDampingRate() / inertia;
    motor[lane] = wc.motorTorque();
    brake[lane] = wc.brakeTorque();
    const JointSpring& sp = wc.suspensionSpring();
    spring[lane] = sp.spring;
    springRest[lane] = sp.targetPosition * wc.suspensionDistance();
    damper[lane] = sp.damper;
    travel[lane] = wc.suspensionDistance();
    const float mass = std::max(wc.state().sprungMass, 1e-3f);
    sprungMass[lane] = mass;
    capXDivisor[lane] = h * (1.0f / mass + wc.radius() * wc.radius() / inertia);
    rolling[lane] = wc.rollingResistance() * wc.surfaceRollingFactor();
    antiLock[lane] = wc.antiLock() && !wc.parkingBrake() ? -1 : 0;
    tractionControl[lane] = wc.tractionControl() ? -1 : 0;
    const WheelFrictionCurve& fc = wc.forwardFriction();
    const WheelFrictionCurve& sc = wc.sidewaysFriction();
    forwardCurve.set(lane, fc);
    sideCurve.set(lane, sc);
    forwardPeak[lane] = fc.peak() * fc.stiffness;
    sidePeak[lane] = sc.peak() * sc.stiffness;
    slidingShare[lane] = fc.asymptoteValue / fc.peak();
}

[[gnu::always_inline]] inline void WheelLanes::substep(F4 h, const F4 v[3], const F4 w[3],
                                                       F4& linear, F4& angular) {
    const F4 zero = lanes::splat(0.0f);
    // Contact velocity: v + w × rel − the ground's.
    const F4 vpX = (v[0] + (w[1] * relZ - w[2] * relY)) - groundVelX;
    const F4 vpY = (v[1] + (w[2] * relX - w[0] * relZ)) - groundVelY;
    const F4 vpZ = (v[2] + (w[0] * relY - w[1] * relX)) - groundVelZ;
    const F4 compressionSpeed = -((vpX * normalX + vpY * normalY) + vpZ * normalZ);
    const F4 pushed = spring * (compression - springRest) + weight + damper * compressionSpeed;
    const F4 tyreLoad = lanes::keep(grounded, lanes::max(zero, pushed));

    const F4 vLong = (vpX * forwardX + vpY * forwardY) + vpZ * forwardZ;
    const F4 vLat = (vpX * sideX + vpY * sideY) + vpZ * sideZ;
    const F4 surface = omega * radius;
    const F4 slipSpeed = vLong - surface;
    const F4 speed = lanes::max(lanes::max(lanes::abs(vLong), lanes::abs(surface)),
                                lanes::splat(kSlipSpeedFloor));
    const F4 fwdSlip = slipSpeed / speed;
    const F4 tanSide = vLat / (lanes::abs(vLong) + kSlipSpeedFloor);
    const F4 sideGrip = sideCurve.evaluate(lanes::atan(tanSide));
    F4 fx = -lanes::copysign(forwardCurve.evaluate(fwdSlip) * forwardCurve.stiffness * tyreLoad,
                             fwdSlip);
    F4 fy = -lanes::copysign(sideGrip * sideCurve.stiffness * tyreLoad, tanSide);

    // No force may carry the slip past zero within one sub-step: that
    // overshoot is what makes stiff tyres ring at low speed.
    const F4 capX = lanes::abs(slipSpeed) / capXDivisor;
    const F4 capY = lanes::abs(vLat) * sprungMass / h;
    fx = lanes::clamp(fx, -capX, capX);
    fy = lanes::clamp(fy, -capY, capY);
    // Combined grip stays inside the ellipse of the two peaks.
    const F4 px = forwardPeak * tyreLoad;
    const F4 py = sidePeak * tyreLoad;
    const F4 qx = fx / px;
    const F4 qy = fy / py;
    const F4 q = qx * qx + qy * qy;
    const F4 scale = q > 1.0f ? 1.0f / lanes::sqrt(q) : lanes::splat(1.0f);
    const M4 grips = (px > zero) & (py > zero);
    fx = lanes::keep(grips, fx * scale);
    fy = lanes::keep(grips, fy * scale);

    // With no brake asked for the assist has nothing to hold back.
    F4 brakeNow = antiLockBrakeTorque(grounded & antiLock, brake, px, radius, vLong, fwdSlip,
                                      forwardCurve.extremumSlip);
    brakeNow = brakeNow + rollingResistanceTorque(rolling, tyreLoad, radius);
    const F4 motorNow =
        tractionControlMotorTorque(grounded & tractionControl, motor, px, radius, fwdSlip,
                                   forwardCurve.extremumSlip, slidingShare);
    // Brake torque opposes the spin and never reverses it: a wheel that
    // would cross zero stops.
    F4 spin = omega + spinPerTorque * (motorNow - fx * radius);
    const F4 drop = spinPerTorque * brakeNow;
    spin = lanes::abs(spin) <= drop ? zero : spin - lanes::copysign(drop, spin);
    omega = spin / dampingDivisor;

    const F4 forceX = (normalX * tyreLoad + forwardX * fx) + sideX * fy;
    const F4 forceY = (normalY * tyreLoad + forwardY * fx) + sideY * fy;
    const F4 forceZ = (normalZ * tyreLoad + forwardZ * fx) + sideZ * fy;
    const F4 linX = forceX * h, linY = forceY * h, linZ = forceZ * h;
    const F4 angX = (relY * forceZ - relZ * forceY) * h;
    const F4 angY = (relZ * forceX - relX * forceZ) * h;
    const F4 angZ = (relX * forceY - relY * forceX) * h;
    linear = lanes::laneSums(linX, linY, linZ, zero);
    angular = lanes::laneSums(angX, angY, angZ, zero);
    groundImpulseX += linX;
    groundImpulseY += linY;
    groundImpulseZ += linZ;
    compression = lanes::clamp(compression + compressionSpeed * h, zero, travel);
    load = tyreLoad;
    brakeTorque = brakeNow;
    forwardSlip = fwdSlip;
    sideTan = tanSide;
}

// A step at a time, so that two bodies' sub-steps can be taken in turns.
struct WheelLanes::Stepper {
    std::span<WheelLanes> blocks;
    Body& body;
    F4 hs, invMass, v, w;

    Stepper(std::span<WheelLanes> b, float h, Body& m)
        : blocks(b),
          body(m),
          hs(lanes::splat(h)),
          invMass(lanes::splat(m.invMass)),
          v(m.v),
          w(m.w) {}

    [[gnu::always_inline]] void step() {
        const F4 vs[3] = {lanes::splat(v[0]), lanes::splat(v[1]), lanes::splat(v[2])};
        const F4 wsp[3] = {lanes::splat(w[0]), lanes::splat(w[1]), lanes::splat(w[2])};
        F4 linear = lanes::splat(0.0f), angular = linear;
        for (WheelLanes& b : blocks) {
            F4 l, a;
            b.substep(hs, vs, wsp, l, a);
            linear += l;
            angular += a;
        }
        const F4* column = body.invInertiaColumns;
        v += linear * invMass + body.linearStep;
        // Σ column × component adds the same products in the same order as
        // btMatrix3x3 × btVector3 does by rows.
        w += ((column[0] * angular[0] + column[1] * angular[1]) + column[2] * angular[2]) +
             body.angularStep;
        body.totalLinear += linear;
        body.totalAngular += angular;
    }

    void done() {
        body.v = v;
        body.w = w;
    }
};

[[gnu::always_inline]] inline void WheelLanes::runSubsteps(Run a, Run b) {
    Stepper first(a.blocks, a.h, *a.body);
    if (!b.body) {
        for (int k = 0; k < a.n; ++k) first.step();
        first.done();
        return;
    }
    // Each body's sub-steps wait on its own last one; taken in turns, one
    // body's divisions and roots fill the other's wait.
    Stepper second(b.blocks, b.h, *b.body);
    const int both = std::min(a.n, b.n);
    for (int k = 0; k < both; ++k) {
        first.step();
        second.step();
    }
    for (int k = both; k < a.n; ++k) first.step();
    for (int k = both; k < b.n; ++k) second.step();
    first.done();
    second.done();
}

#if defined(ENGINE_LANES_AVX)
__attribute__((target("avx"))) void WheelLanes::runSubstepsAvx(Run a, Run b) {
    runSubsteps(a, b);
}
#endif

void WheelLanes::substeps(Run a, Run b) {
#if defined(ENGINE_LANES_AVX)
    if (__builtin_cpu_supports("avx")) {
        runSubstepsAvx(a, b);
        return;
    }
#endif
    runSubsteps(a, b);
}

void WheelLanes::substeps(std::span<WheelLanes> blocks, int n, float h, Body& body) {
    substeps(Run{blocks, n, h, &body}, Run{});
}

}  // namespace engine::detail
