/*
 * Runs the wheel model's sub-steps for four wheels per record, or for two bodies' records joined
 * into eight lanes under AVX. A record is cleared, given its wheels' settings and contacts, then
 * handed to substeps(), which picks the path for the processor. In each sub-step every lane works
 * out its push from the same body velocity; the pushes are summed and only then move the body.
 * Spin, compression and ground impulse carry over in the record, while the body's velocity is
 * written back after its last sub-step.
 */
#include "engine/physics/wheel_lanes.h"

#include "engine/physics/anti_lock.h"
#include "engine/physics/rolling_resistance.h"
#include "engine/physics/traction_control.h"
#include "engine/physics/wheel_collider.h"

#include <algorithm>
#include <type_traits>

namespace engine::detail {

namespace {

using lanes::F4;
using lanes::M4;

// Slip ratios never divide by less than this speed, m/s.
constexpr float kSlipSpeedFloor = 1.0f;

}  // namespace

void WheelLanes::clear() {
    // Masks are reset too, so a lane nobody fills counts as off the ground.
    eachField([](auto& field) { field = std::remove_reference_t<decltype(field)>{}; }, *this);
    // Divisors of 1 keep an empty lane's numbers finite.
    dampingDivisor = capXDivisor = forwardCurve.asymptoteSlip = sideCurve.asymptoteSlip =
        lanes::splat(1.0f);
}

// Call after clear(), which would wipe these values. Mass and radius must be above zero, since the
// inertia is a divisor.
void WheelLanes::setWheel(int lane, const WheelCollider& wc, float h) {
    // A solid disc, ½mr²: 20 kg at 0.35 m gives 1.225 kg·m².
    const float inertia = 0.5f * wc.mass() * wc.radius() * wc.radius();
    omega[lane] = wc.state().angularVelocity;
    radius[lane] = wc.radius();
    spinPerTorque[lane] = h / inertia;
    // Dividing by 1 + h·rate/inertia slows the spin without ever reversing it, however large the
    // rate; subtracting could overshoot zero.
    dampingDivisor[lane] = 1.0f + h * wc.wheelDampingRate() / inertia;
    motor[lane] = wc.motorTorque();
    brake[lane] = wc.brakeTorque();
    const JointSpring& sp = wc.suspensionSpring();
    spring[lane] = sp.spring;
    // The target is a fraction of the travel: 0.5 of 0.3 m rests at 0.15 m.
    springRest[lane] = sp.targetPosition * wc.suspensionDistance();
    damper[lane] = sp.damper;
    travel[lane] = wc.suspensionDistance();
    const float mass = std::max(wc.state().sprungMass, 1e-3f);
    sprungMass[lane] = mass;
    // A force changes the slip speed through both the body (1/m) and the wheel's spin (r²/I). With
    // h = 0.005, m = 300, r = 0.35 and I = 1.225 this is about 0.000517, so 1 m/s of slip needs
    // about 1935 N to stop.
    capXDivisor[lane] = h * (1.0f / mass + wc.radius() * wc.radius() / inertia);
    rolling[lane] = wc.rollingResistance() * wc.surfaceRollingFactor();
    // True is -1, all bits set, so the mask can be ANDed with grounded. The parking brake switches
    // anti-lock off.
    antiLock[lane] = wc.antiLock() && !wc.parkingBrake() ? -1 : 0;
    tractionControl[lane] = wc.tractionControl() ? -1 : 0;
    const WheelFrictionCurve& fc = wc.forwardFriction();
    const WheelFrictionCurve& sc = wc.sidewaysFriction();
    forwardCurve.set(lane, fc);
    sideCurve.set(lane, sc);
    forwardPeak[lane] = fc.peak() * fc.stiffness;
    sidePeak[lane] = sc.peak() * sc.stiffness;
    // Stiffness would scale both values and cancel out; the default curve gives 0.5 / 1.0 = 0.5.
    slidingShare[lane] = fc.asymptoteValue / fc.peak();
}

// The load comes first because grip and both assists depend on it. Slips use the spin from before
// this sub-step, so omega and compression are overwritten only once their old values have been
// used.
template <class V>
[[gnu::always_inline]] inline typename WheelLanesOf<V>::Push WheelLanesOf<V>::substep(
    V h, const V v[3], const V w[3]) {
    const V zero = lanes::splat<V>(0.0f);
    // Contact velocity: v + w × rel − the ground's.
    const V vpX = (v[0] + (w[1] * relZ - w[2] * relY)) - groundVelX;
    const V vpY = (v[1] + (w[2] * relX - w[0] * relZ)) - groundVelY;
    const V vpZ = (v[2] + (w[0] * relY - w[1] * relX)) - groundVelZ;
    // Positive while the contact point moves into the ground, so the damper then adds load.
    const V compressionSpeed = -((vpX * normalX + vpY * normalY) + vpZ * normalZ);
    // At rest compression and no speed the load is just the weight. With 30000 N/m, 0.02 m past
    // rest and 3000 N of weight it is 3600 N.
    const V pushed = spring * (compression - springRest) + weight + damper * compressionSpeed;
    // The ground can push but not pull, so a negative sum becomes zero.
    const V tyreLoad = lanes::keep(grounded, lanes::max(zero, pushed));

    const V vLong = (vpX * forwardX + vpY * forwardY) + vpZ * forwardZ;
    const V vLat = (vpX * sideX + vpY * sideY) + vpZ * sideZ;
    const V surface = omega * radius;
    const V slipSpeed = vLong - surface;
    // Dividing by the faster of road and tread speed gives 2 / 20 = 0.1 for 20 m/s over an 18 m/s
    // tread, and 1 for a locked wheel above the floor speed.
    const V speed = lanes::max(lanes::max(lanes::abs(vLong), lanes::abs(surface)),
                               lanes::splat<V>(kSlipSpeedFloor));
    const V fwdSlip = slipSpeed / speed;
    // Here the floor is added, not used as a minimum: 2 m/s sideways at 19 m/s forward gives 2 /
    // 20 = 0.1.
    const V tanSide = vLat / (lanes::abs(vLong) + kSlipSpeedFloor);
    const V sideGrip = sideCurve.evaluate(lanes::atan(tanSide));
    // The force opposes the slip: a tread slower than the road gives positive slip and a backward
    // force.
    V fx = -lanes::copysign(forwardCurve.evaluate(fwdSlip) * forwardCurve.stiffness * tyreLoad,
                            fwdSlip);
    V fy = -lanes::copysign(sideGrip * sideCurve.stiffness * tyreLoad, tanSide);

    // No force may carry the slip past zero within one sub-step: that
    // overshoot is what makes stiff tyres ring at low speed.
    const V capX = lanes::abs(slipSpeed) / capXDivisor;
    // Only the mass counts here, as sideways force does not turn the wheel: 0.1 m/s on 300 kg at h
    // = 0.005 caps at 6000 N.
    const V capY = lanes::abs(vLat) * sprungMass / h;
    fx = lanes::clamp(fx, -capX, capX);
    fy = lanes::clamp(fy, -capY, capY);
    // Combined grip stays inside the ellipse of the two peaks.
    const V px = forwardPeak * tyreLoad;
    const V py = sidePeak * tyreLoad;
    // With no load this is 0 / 0. The NaN fails the q > 1 test, and the grips mask then zeroes the
    // lane's forces.
    const V qx = fx / px;
    const V qy = fy / py;
    const V q = qx * qx + qy * qy;
    // Both forces shrink alike, keeping their direction: shares of 0.8 and 0.8 give q = 1.28 and a
    // scale of about 0.88.
    const V scale = q > 1.0f ? 1.0f / lanes::sqrt(q) : lanes::splat<V>(1.0f);
    const M grips = (px > zero) & (py > zero);
    fx = lanes::keep(grips, fx * scale);
    fy = lanes::keep(grips, fy * scale);

    // With no brake asked for the assist has nothing to hold back.
    V brakeNow = antiLockBrakeTorque(grounded & antiLock, brake, px, radius, vLong, fwdSlip,
                                     forwardCurve.extremumSlip);
    // Added after anti-lock, so the assist cannot release rolling resistance.
    brakeNow = brakeNow + rollingResistanceTorque(rolling, tyreLoad, radius);
    const V motorNow = tractionControlMotorTorque(grounded & tractionControl, motor, px, radius,
                                                  fwdSlip, forwardCurve.extremumSlip, slidingShare);
    // Brake torque opposes the spin and never reverses it: a wheel that
    // would cross zero stops.
    V spin = omega + spinPerTorque * (motorNow - fx * radius);
    const V drop = spinPerTorque * brakeNow;
    // With a drop of 0.8, a spin of 10 becomes 9.2, -10 becomes -9.2 and 0.5 becomes 0.
    spin = lanes::abs(spin) <= drop ? zero : spin - lanes::copysign(drop, spin);
    omega = spin / dampingDivisor;

    const V forceX = (normalX * tyreLoad + forwardX * fx) + sideX * fy;
    const V forceY = (normalY * tyreLoad + forwardY * fx) + sideY * fy;
    const V forceZ = (normalZ * tyreLoad + forwardZ * fx) + sideZ * fy;
    Push push;
    push.linX = forceX * h, push.linY = forceY * h, push.linZ = forceZ * h;
    // Angular impulse is the arm crossed with the force, times h.
    push.angX = (relY * forceZ - relZ * forceY) * h;
    push.angY = (relZ * forceX - relX * forceZ) * h;
    push.angZ = (relX * forceY - relY * forceX) * h;
    // Summed with the same sign as the push on the wheels' own body.
    groundImpulseX += push.linX;
    groundImpulseY += push.linY;
    groundImpulseZ += push.linZ;
    compression = lanes::clamp(compression + compressionSpeed * h, zero, travel);
    load = tyreLoad;
    brakeTorque = brakeNow;
    forwardSlip = fwdSlip;
    sideTan = tanSide;
    return push;
}

namespace {

using lanes::F8;

/// A body's share of one sub-step, summed over its lanes, into its motion.
struct Motion {
    WheelLanes::Body& body;
    // Working copies: the body's own v and w stay out of date until done().
    F4 invMass, v, w;

    explicit Motion(WheelLanes::Body& m)
        : body(m), invMass(lanes::splat(m.invMass)), v(m.v), w(m.w) {}

    [[gnu::always_inline]] void add(F4 linear, F4 angular) {
        const F4* column = body.invInertiaColumns;
        // linearStep is already a velocity change, so only the wheels' impulse is scaled by the
        // inverse mass. The totals below likewise hold the wheels' part alone.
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

// Gives {Σx, Σy, Σz, 0}, turning per-lane pushes into one body vector.
[[gnu::always_inline]] inline F4 sumLanes(F4 x, F4 y, F4 z) {
    return lanes::laneSums(x, y, z, lanes::splat(0.0f));
}

}  // namespace

// A step at a time, so that two bodies' sub-steps can be taken in turns.
struct WheelLanes::Stepper {
    std::span<WheelLanes> blocks;
    Motion motion;
    F4 hs;

    Stepper(std::span<WheelLanes> b, float h, Body& m)
        : blocks(b), motion(m), hs(lanes::splat(h)) {}

    [[gnu::always_inline]] void step() {
        const F4 v = motion.v, w = motion.w;
        const F4 vs[3] = {lanes::splat(v[0]), lanes::splat(v[1]), lanes::splat(v[2])};
        const F4 wsp[3] = {lanes::splat(w[0]), lanes::splat(w[1]), lanes::splat(w[2])};
        F4 linear = lanes::splat(0.0f), angular = linear;
        for (WheelLanes& b : blocks) {
            const Push p = b.substep(hs, vs, wsp);
            linear += sumLanes(p.linX, p.linY, p.linZ);
            angular += sumLanes(p.angX, p.angY, p.angZ);
        }
        // Moving the body inside the loop would let later records see the pushes of earlier ones.
        motion.add(linear, angular);
    }
};

// Run `a` must have a body; `b` without one means a single run.
[[gnu::always_inline]] inline void WheelLanes::runSubsteps(Run a, Run b) {
    Stepper first(a.blocks, a.h, *a.body);
    if (!b.body) {
        for (int k = 0; k < a.n; ++k) first.step();
        first.motion.done();
        return;
    }
    // Each body's sub-steps wait on its own last one; taken in turns, one
    // body's divisions and roots fill the other's wait.
    Stepper second(b.blocks, b.h, *b.body);
    // Counts of 6 and 4 take four turns each, then the first body does its last two alone.
    const int both = std::min(a.n, b.n);
    for (int k = 0; k < both; ++k) {
        first.step();
        second.step();
    }
    for (int k = both; k < a.n; ++k) first.step();
    for (int k = both; k < b.n; ++k) second.step();
    first.motion.done();
    second.motion.done();
}

#if defined(ENGINE_LANES_WIDE)

namespace {
// Records a body may have for the eight-lane path; a bigger one goes in turns.
constexpr size_t kWideBlocks = 4;
}  // namespace

// Two bodies' records joined lane for lane: each lane does what it did in
// its own record, eight at a time.
__attribute__((target("avx"))) void WheelLanes::runWide(Run a, Run b) {
    using Wide = WheelLanesOf<F8>;
    // Both runs must have this many records, at most kWideBlocks; runSubstepsAvx() checks that
    // before calling.
    const size_t count = a.blocks.size();
    Wide wide[kWideBlocks];
    for (size_t i = 0; i < count; ++i)
        Wide::eachField([](auto& w, auto& x, auto& y) { w = lanes::join(x, y); }, wide[i],
                        a.blocks[i], b.blocks[i]);
    Motion first(*a.body), second(*b.body);
    // Each half keeps its own step length, so the two bodies may differ in h.
    const F8 hs = lanes::join(lanes::splat(a.h), lanes::splat(b.h));
    const int both = std::min(a.n, b.n);
    for (int k = 0; k < both; ++k) {
        const auto pair = [](F4 x, F4 y, int c) {
            return lanes::join(lanes::splat(x[c]), lanes::splat(y[c]));
        };
        const F8 vs[3] = {pair(first.v, second.v, 0), pair(first.v, second.v, 1),
                          pair(first.v, second.v, 2)};
        const F8 wsp[3] = {pair(first.w, second.w, 0), pair(first.w, second.w, 1),
                           pair(first.w, second.w, 2)};
        F4 linearA = lanes::splat(0.0f), angularA = linearA, linearB = linearA, angularB = linearA;
        for (size_t i = 0; i < count; ++i) {
            const Wide::Push p = wide[i].substep(hs, vs, wsp);
            using lanes::highHalf;
            using lanes::lowHalf;
            // Low halves belong to body `a` and high halves to `b`; their sums must never mix.
            linearA += sumLanes(lowHalf(p.linX), lowHalf(p.linY), lowHalf(p.linZ));
            angularA += sumLanes(lowHalf(p.angX), lowHalf(p.angY), lowHalf(p.angZ));
            linearB += sumLanes(highHalf(p.linX), highHalf(p.linY), highHalf(p.linZ));
            angularB += sumLanes(highHalf(p.angX), highHalf(p.angY), highHalf(p.angZ));
        }
        first.add(linearA, angularA);
        second.add(linearB, angularB);
    }
    // Spin, compression and the other results go back to the four-lane records, which any
    // remaining sub-steps read.
    for (size_t i = 0; i < count; ++i)
        Wide::eachField(
            [](auto& w, auto& x, auto& y) {
                x = lanes::lowHalf(w);
                y = lanes::highHalf(w);
            },
            wide[i], a.blocks[i], b.blocks[i]);
    // Needed before runSubsteps() below, whose Motion starts from the velocities stored in the
    // body.
    first.done();
    second.done();
    // The body with more sub-steps goes on alone.
    a.n -= both;
    b.n -= both;
    // At most one of these runs, since the smaller count is now zero.
    if (a.n > 0) runSubsteps(a, Run{});
    if (b.n > 0) runSubsteps(b, Run{});
}
#endif

#if defined(ENGINE_LANES_AVX)
// Only to be called once the processor is known to have AVX.
__attribute__((target("avx"))) void WheelLanes::runSubstepsAvx(Run a, Run b) {
#if defined(ENGINE_LANES_WIDE)
    if (b.body && a.blocks.size() == b.blocks.size() && a.blocks.size() <= kWideBlocks) {
        runWide(a, b);
        return;
    }
#endif
    runSubsteps(a, b);
}
#endif

void WheelLanes::substeps(Run a, Run b) {
#if defined(ENGINE_LANES_AVX)
    // Checked at run time, so one build also works on processors without AVX.
    if (__builtin_cpu_supports("avx")) {
        runSubstepsAvx(a, b);
        return;
    }
#endif
    runSubsteps(a, b);
}

void WheelLanes::substeps(std::span<WheelLanes> blocks, int n, float h, Body& body) {
    // The empty Run has a null body, which marks it as no second run.
    substeps(Run{blocks, n, h, &body}, Run{});
}

}  // namespace engine::detail
