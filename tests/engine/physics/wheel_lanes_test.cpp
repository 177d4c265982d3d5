// The wheel model's sub-steps run four wheels side by side in vector lanes.
// These tests hold the lane path to a plain one-wheel-at-a-time reference
// (the model as wheel_collider.h describes it), and drive whole vehicles
// whose wheels span two lane records or leave lanes in the air.

#include "engine/physics/wheel_lanes.h"
#include "engine/core/log.h"
#include "engine/physics/anti_lock.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rolling_resistance.h"
#include "engine/physics/traction_control.h"
#include "test_chassis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace engine;
using engine::detail::WheelLanes;
using lanes::F4;

namespace {

// Double precision keeps the reference's own rounding far below the float error that the
// comparison allows.
struct V3 {
    double x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator-(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator*(V3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
double dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The length must not be zero; the callers pass directions close to an axis.
V3 normalized(V3 a) {
    return a * (1.0 / std::sqrt(dot(a, a)));
}

/// One wheel as the reference sees it.
struct RefWheel {
    bool grounded = true;
    V3 rel{0.8, -0.78, 1.35};  ///< m, force point from the centre of mass
    V3 groundVel{};
    V3 normal{0, 1, 0}, forward{0, 0, 1};
    // Equal to springRest below, so a wheel at rest with these defaults has no spring term and
    // carries just its weight, 300 · 9.81 = 2943 N on level ground.
    double compression = 0.15;  ///< m
    double omega = 0;           ///< rad/s
    double radius = 0.33;
    double inertia = 1.089;  ///< kg·m²
    double dampingRate = 0.25;
    double motor = 0, brake = 0;
    double spring = 35000, damper = 4500, springRest = 0.15, travel = 0.3;
    double sprungMass = 300;
    double rolling = 0.015;
    bool antiLock = false, tractionControl = false;
    WheelFrictionCurve fc{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    WheelFrictionCurve sc{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    // Of the last sub-step.
    double load = 0, brakeTorque = 0, forwardSlip = 0, sideTan = 0;
    // Summed over the sub-steps, unlike the four values above, which are overwritten each time.
    V3 groundImpulse{};

    // Points to +x for the default normal +y and forward +z. It has unit length as long as the
    // other two are unit vectors at right angles.
    V3 side() const { return cross(normal, forward); }
    // The share of the weight that presses along the normal; the factor normal.y makes it smaller
    // on a slope.
    double weight() const { return sprungMass * 9.81 * normal.y; }
};

struct RefBody {
    V3 v, w;
    double invMass = 1.0 / 1200;
    // The small off-diagonal terms let a torque about one axis turn the body about another, so a
    // lane path that used the diagonal alone would differ from the reference.
    double invInertia[3][3] = {
        {1.0 / 1500, 1e-5, 0}, {1e-5, 1.0 / 1800, 2e-5}, {0, 2e-5, 1.0 / 600}};
    V3 totalLinear{}, totalAngular{};
};

// Takes the brake's share off the spin without letting it turn the wheel backwards. With torque
// 1500, h = 0.02 / 13 and inertia 1.089 the drop is about 2.1 rad/s: a spin of 10 becomes 7.9, and
// a spin of 2 stops at exactly 0.
double applyBrake(double omega, double torque, double spinPerTorque) {
    const double drop = spinPerTorque * torque;
    return std::abs(omega) <= drop ? 0.0 : omega - std::copysign(drop, omega);
}

/// The sub-steps one wheel at a time, in double where the model is float.
void referenceSubsteps(std::vector<RefWheel>& wheels, RefBody& body, int n, double h) {
    // Gravity is added to the velocity on its own and stays out of `linear`, so totalLinear holds
    // just what the tyres did to the body.
    const V3 gravityStep{0, -9.81 * h, 0};
    for (int k = 0; k < n; ++k) {
        // The wheels' impulses are gathered here and reach the body after the loop over the
        // wheels. Every wheel of a sub-step therefore sees the same body velocity, as four lanes
        // worked side by side must.
        V3 linear{}, angular{};
        for (RefWheel& s : wheels) {
            const double spinPerTorque = h / s.inertia;
            // Damping is applied by division, which shrinks the spin for any step length and
            // cannot flip its sign, as subtracting rate · ω might with a long step.
            const double divisor = 1.0 + h * s.dampingRate / s.inertia;
            // A wheel in the air gets its raw motor and brake torque: no assist, no rolling
            // resistance, no force on the body. Its load, slips and compression stay as they were.
            if (!s.grounded) {
                s.omega = applyBrake(s.omega + spinPerTorque * s.motor, s.brake, spinPerTorque);
                s.omega /= divisor;
                continue;
            }
            // Velocity of the force point over the ground. Subtracting the ground's own motion is
            // what makes a moving plank count as standing still for a wheel that moves along with
            // it.
            const V3 vp = body.v + cross(body.w, s.rel) - s.groundVel;
            const double compressionSpeed = -dot(vp, s.normal);
            // Weight is added outright, so the spring only has to answer for the distance from
            // springRest. The floor at zero keeps a fast rebound from pulling the car down to the
            // ground.
            const double load = std::max(0.0, s.spring * (s.compression - s.springRest) +
                                                  s.weight() + s.damper * compressionSpeed);
            const double vLong = dot(vp, s.forward), vLat = dot(vp, s.side());
            const double surface = s.omega * s.radius;
            const double slipSpeed = vLong - surface;
            // Positive when the wheel turns too slowly, negative when it spins: at 3 m/s with ω =
            // 40 the surface runs at 13.2 m/s and the slip is -10.2 / 13.2 = -0.77. The floor of 1
            // m/s keeps the quotient finite at a standstill.
            const double fwdSlip = slipSpeed / std::max({std::abs(vLong), std::abs(surface), 1.0});
            // The tangent of the slip angle, with 1 m/s added below the line so that it stays
            // finite when the car moves purely sideways. The curve is read at the angle itself, in
            // radians.
            const double sideTan = vLat / (std::abs(vLong) + 1.0);
            const double sideGrip = s.sc.evaluate(static_cast<float>(std::atan(sideTan)));
            // The curve is symmetric in slip, so it supplies the size, and copysign with the minus
            // turns the force against the slip.
            double fx = -std::copysign(
                s.fc.evaluate(static_cast<float>(fwdSlip)) * s.fc.stiffness * load, fwdSlip);
            double fy = -std::copysign(sideGrip * s.sc.stiffness * load, sideTan);
            // The force that would just cancel the slip within one sub-step, counting both the
            // car's mass share and the wheel's spin. Anything larger would reverse the slip and
            // set up a flutter at low speed. With 13 sub-steps and the default wheel it is about
            // 6290 N per m/s of slip.
            const double capX =
                std::abs(slipSpeed) / (h * (1.0 / s.sprungMass + s.radius * s.radius / s.inertia));
            // The same limit sideways, where the wheel's spin does not help and the mass share
            // alone counts.
            const double capY = std::abs(vLat) * s.sprungMass / h;
            fx = std::clamp(fx, -capX, capX);
            fy = std::clamp(fy, -capY, capY);
            const double px = s.fc.peak() * s.fc.stiffness * load;
            const double py = s.sc.peak() * s.sc.stiffness * load;
            if (px > 0 && py > 0) {
                // Both directions draw on one budget, an ellipse with half-axes px and py. Full
                // force in both gives q = 2, and dividing by √2 leaves about 71 % of each, with
                // the direction inside the ellipse kept.
                const double q = (fx / px) * (fx / px) + (fy / py) * (fy / py);
                if (q > 1) {
                    fx /= std::sqrt(q);
                    fy /= std::sqrt(q);
                }
            } else {
                // No load or no grip means no tyre force, and the divisions by px and py are
                // avoided.
                fx = fy = 0;
            }
            double brake = s.brake;
            // The assist limits the driver's brake alone. Rolling resistance is added afterwards,
            // so it acts in full even when the assist has cut the brake back, and brakeTorque
            // reports the sum.
            if (s.antiLock && brake > 0)
                brake = antiLockBrakeTorque(brake, px, s.radius, vLong, fwdSlip, s.fc.extremumSlip);
            brake += rollingResistanceTorque(s.rolling, load, s.radius);
            // The last argument is the part of the peak grip left to a spinning tyre: 0.5 / 1 =
            // 0.5 for the default curve.
            const double motor =
                s.tractionControl
                    ? tractionControlMotorTorque(s.motor, px, s.radius, fwdSlip, s.fc.extremumSlip,
                                                 s.fc.asymptoteValue / s.fc.peak())
                    : s.motor;
            // Motor and tyre reaction go in first, then the brake, then the damping. The brake has
            // to come after the others: it can then hold the wheel at exactly zero against them,
            // which is how a wheel stays locked.
            s.omega = applyBrake(s.omega + spinPerTorque * (motor - fx * s.radius), brake,
                                 spinPerTorque) /
                      divisor;
            const V3 force = s.normal * load + s.forward * fx + s.side() * fy;
            linear = linear + force * h;
            angular = angular + cross(s.rel, force) * h;
            s.groundImpulse = s.groundImpulse + force * h;
            // Moved after the load was worked out, so the new compression is first felt in the
            // next sub-step. The clamp stands for the two ends of the suspension's travel.
            s.compression = std::clamp(s.compression + compressionSpeed * h, 0.0, s.travel);
            s.load = load;
            s.brakeTorque = brake;
            s.forwardSlip = fwdSlip;
            s.sideTan = sideTan;
        }
        body.v = body.v + linear * body.invMass + gravityStep;
        const auto& m = body.invInertia;
        // Inverse inertia times the angular impulse, row by row. The matrix stays fixed over the
        // sub-steps, and so do the wheels' lever arms and ground normals.
        body.w = body.w + V3{m[0][0] * angular.x + m[0][1] * angular.y + m[0][2] * angular.z,
                             m[1][0] * angular.x + m[1][1] * angular.y + m[1][2] * angular.z,
                             m[2][0] * angular.x + m[2][1] * angular.y + m[2][2] * angular.z};
        body.totalLinear = body.totalLinear + linear;
        body.totalAngular = body.totalAngular + angular;
    }
}

// The fourth lane is set to zero because vectors here have three parts; readLanes() ignores it on
// the way back.
F4 lanesOf(const V3& a) {
    return F4{float(a.x), float(a.y), float(a.z), 0.0f};
}

/// A wheel collider set up as `s`, for the lane path to read.
WheelCollider* colliderFor(World& world, const RefWheel& s) {
    auto* wc = world.createObject("Wheel")->addComponent<WheelCollider>();
    wc->setRadius(float(s.radius));
    // The collider takes a mass, not an inertia, so the solid-disc formula I = ½ m r² is turned
    // round: 2 · 1.089 / 0.33² = 20 kg.
    wc->setMass(float(2 * s.inertia / (s.radius * s.radius)));
    wc->setWheelDampingRate(float(s.dampingRate));
    wc->setMotorTorque(float(s.motor));
    wc->setBrakeTorque(float(s.brake));
    wc->setSuspensionDistance(float(s.travel));
    // The spring's rest point is passed as a fraction of the travel: 0.15 / 0.3 = 0.5.
    wc->setSuspensionSpring({float(s.spring), float(s.damper), float(s.springRest / s.travel)});
    wc->setForwardFriction(s.fc);
    wc->setSidewaysFriction(s.sc);
    wc->setRollingResistance(float(s.rolling));
    wc->setAntiLock(s.antiLock);
    wc->setTractionControl(s.tractionControl);
    // Written straight into the solver's state, since no physics step runs in this world to work
    // these two out.
    wc->solverState().sprungMass = float(s.sprungMass);
    wc->solverState().angularVelocity = float(s.omega);
    return wc;
}

/// The lane records and body motion for these wheels and body.
struct LaneRun {
    std::vector<WheelLanes> blocks;
    WheelLanes::Body body;
    int n = 1;
    float h = 0;

    // The Run points at this object's body, so the LaneRun must outlive it and stay where it is.
    // Results are read back from here afterwards.
    WheelLanes::Run run() { return {blocks, n, h, &body}; }
};

LaneRun prepareLanes(const std::vector<RefWheel>& wheels, const RefBody& body, int n, double h) {
    // This world and its colliders end with the call; the records are used without them from then
    // on.
    World world;
    LaneRun out;
    out.n = n;
    out.h = static_cast<float>(h);
    // Rounds up to whole records of four: three wheels need one, six need two.
    out.blocks.resize((wheels.size() + 3) / 4);
    // Cleared first because the last record may have spare lanes. With three wheels, lane 3 keeps
    // what clear() leaves in it.
    for (WheelLanes& b : out.blocks) b.clear();
    for (size_t i = 0; i < wheels.size(); ++i) {
        const RefWheel& s = wheels[i];
        // Wheel 5, for example, goes to record 1, lane 1. readLanes() uses the same split and has
        // to be changed together with this one.
        WheelLanes& b = out.blocks[i / 4];
        const int l = static_cast<int>(i % 4);
        // Reads the collider's settings for airborne wheels too. The contact fields further down
        // are filled for grounded wheels alone.
        b.setWheel(l, *colliderFor(world, s), static_cast<float>(h));
        if (!s.grounded) continue;
        const V3 side = s.side();
        b.grounded[l] = -1;
        b.relX[l] = float(s.rel.x), b.relY[l] = float(s.rel.y), b.relZ[l] = float(s.rel.z);
        b.groundVelX[l] = float(s.groundVel.x), b.groundVelY[l] = float(s.groundVel.y);
        b.groundVelZ[l] = float(s.groundVel.z);
        b.normalX[l] = float(s.normal.x), b.normalY[l] = float(s.normal.y);
        b.normalZ[l] = float(s.normal.z);
        b.forwardX[l] = float(s.forward.x), b.forwardY[l] = float(s.forward.y);
        b.forwardZ[l] = float(s.forward.z);
        b.sideX[l] = float(side.x), b.sideY[l] = float(side.y), b.sideZ[l] = float(side.z);
        b.weight[l] = float(s.weight());
        b.compression[l] = float(s.compression);
    }
    WheelLanes::Body& lb = out.body;
    lb.v = lanesOf(body.v);
    lb.w = lanesOf(body.w);
    lb.invMass = float(body.invMass);
    // The lane path wants columns, while RefBody stores rows, so the row index runs inside. This
    // matrix is symmetric, so the tests would not notice a mix-up of the two.
    for (int c = 0; c < 3; ++c)
        lb.invInertiaColumns[c] =
            lanesOf({body.invInertia[0][c], body.invInertia[1][c], body.invInertia[2][c]});
    // The velocity gravity adds in one sub-step, the same as gravityStep in the reference. It
    // depends on h and must be worked out again for another step length.
    lb.linearStep = lanesOf({0, -9.81 * h, 0});
    lb.angularStep = lanesOf({});
    return out;
}

void readLanes(const LaneRun& run, std::vector<RefWheel>& wheels, RefBody& body) {
    const auto back = [](F4 x) { return V3{x[0], x[1], x[2]}; };
    body.v = back(run.body.v);
    body.w = back(run.body.w);
    body.totalLinear = back(run.body.totalLinear);
    body.totalAngular = back(run.body.totalAngular);
    for (size_t i = 0; i < wheels.size(); ++i) {
        RefWheel& s = wheels[i];
        const WheelLanes& b = run.blocks[i / 4];
        const int l = static_cast<int>(i % 4);
        s.omega = b.omega[l];
        // The reference leaves these fields untouched for a wheel in the air, so they are left
        // alone here as well and both sides keep the case's starting values.
        if (!s.grounded) continue;
        s.compression = b.compression[l];
        s.load = b.load[l];
        s.brakeTorque = b.brakeTorque[l];
        s.forwardSlip = b.forwardSlip[l];
        s.sideTan = b.sideTan[l];
        s.groundImpulse = {b.groundImpulseX[l], b.groundImpulseY[l], b.groundImpulseZ[l]};
    }
}

/// The same wheels and body through the lane path.
void laneSubsteps(std::vector<RefWheel>& wheels, RefBody& body, int n, double h) {
    LaneRun run = prepareLanes(wheels, body, n, h);
    WheelLanes::substeps(run.blocks, n, static_cast<float>(h), run.body);
    readLanes(run, wheels, body);
}

struct LaneCase {
    const char* what;
    V3 v, w;  ///< the body's, m/s and rad/s
    std::vector<RefWheel> wheels;
};

/// Four wheels at the test chassis's corners, rolling with `v`.
std::vector<RefWheel> corners(double speed) {
    std::vector<RefWheel> out(4);
    // Front left, front right, rear left, rear right, as in the test chassis, with left at
    // negative x.
    const double x[4] = {-0.8, 0.8, -0.8, 0.8}, z[4] = {1.35, 1.35, -1.35, -1.35};
    for (int i = 0; i < 4; ++i) {
        out[i].rel = {x[i], -0.78, z[i]};
        // Free rolling at `speed`, so there is no forward slip until a case changes the spin or
        // the body's motion.
        out[i].omega = speed / out[i].radius;
    }
    return out;
}

// The last test picks cases by index and counts on the first four keeping their places, so new
// ones belong at the end.
std::vector<LaneCase> laneCases() {
    std::vector<LaneCase> cases;
    {
        LaneCase c{"braking_some_with_anti_lock", {0, 0, 20}, {0, 0.05, 0}, corners(20)};
        for (auto& s : c.wheels) s.brake = 1500;
        // Half of the record has the assist and half does not, so both outcomes of that choice
        // have to come out of one vector step.
        c.wheels[0].antiLock = c.wheels[1].antiLock = true;
        c.wheels[0].omega *= 0.7;  // past the forward curve's peak
        c.wheels[3].omega *= 0.6;
        cases.push_back(c);
    }
    {
        LaneCase c{"two_wheels_in_the_air", {0.5, -0.3, 8}, {0.1, 0, 0.2}, corners(8)};
        // Lanes 2 and 3 are off the ground but still have an assist switched on. The reference
        // ignores assists in the air, so this case shows whether the lanes do too.
        c.wheels[2].grounded = false;
        c.wheels[2].motor = 300;
        c.wheels[2].tractionControl = true;
        c.wheels[3].grounded = false;
        c.wheels[3].brake = 200;
        c.wheels[3].omega = 30;
        c.wheels[0].antiLock = c.wheels[3].antiLock = true;
        c.wheels[1].tractionControl = true;
        c.wheels[1].motor = 800;
        cases.push_back(c);
    }
    {
        LaneCase c{"wheelspin_with_traction_control_on_one", {0, 0, 3}, {}, corners(3)};
        for (int i : {2, 3}) {
            c.wheels[i].motor = 2000;
            c.wheels[i].omega = 40;
        }
        c.wheels[2].tractionControl = true;
        // The curve differs from lane to lane, so reading a neighbour's curve would show up in the
        // forces.
        c.wheels[2].fc = {0.3f, 1.2f, 0.9f, 0.8f, 1.1f};
        c.wheels[3].fc = {0.5f, 1.1f, 0.3f, 0.7f, 1.2f};  // flat from its extremum
        cases.push_back(c);
    }
    {
        LaneCase c{"sliding_sideways_one_locked", {8, 0, 5}, {0, 1.5, 0}, corners(5)};
        c.wheels[1].omega = 0;
        c.wheels[1].brake = 4000;
        c.wheels[2].sc = {0.15f, 0.8f, 0.4f, 0.9f, 0.9f};  // grip rises past the knee
        c.wheels[0].rolling = 0.05;
        cases.push_back(c);
    }
    {
        LaneCase c{"three_wheels_one_on_a_moving_plank", {0, 0.2, 6}, {0, 0, 0.1}, corners(6)};
        // Leaves lane 3 without a wheel; whatever it holds must not reach the body.
        c.wheels.pop_back();
        c.wheels[0].groundVel = {0.4, 0, 1.5};
        c.wheels[1].compression = 0.29;  // near the bump stop
        cases.push_back(c);
    }
    {
        // Below 1 m/s the floors in both slip formulas are in force, and the force limits matter
        // more than the friction curve.
        LaneCase c{"tilted_ground_at_a_crawl", {0.05, 0, 0.12}, {0, 0.02, 0}, corners(0.1)};
        for (auto& s : c.wheels) {
            s.normal = normalized({0.1, 1, 0.05});
            // Takes the part along the normal out of +z, so that forward lies in the tilted ground
            // and side() gets the right angle it needs.
            s.forward = normalized(V3{0, 0, 1} - s.normal * dot({0, 0, 1}, s.normal));
        }
        c.wheels[0].brake = 1500;
        cases.push_back(c);
    }
    {
        LaneCase c{"six_wheels_over_two_records", {0.3, 0, 12}, {0, 0.3, 0}, corners(12)};
        std::vector<RefWheel> more = corners(12);
        // Moves the extra pair to a middle axle. They become wheels 4 and 5, in lanes 0 and 1 of
        // the second record, whose other two lanes stay empty.
        more[0].rel.z = more[1].rel.z = 0;
        more[1].grounded = false;
        more[1].motor = 150;
        more[0].motor = 600;
        more[0].tractionControl = true;
        c.wheels.push_back(more[0]);
        c.wheels.push_back(more[1]);
        cases.push_back(c);
    }
    return cases;
}

// The allowance is relative, with `scale` as a floor for values near zero. A load of 2943 N with
// scale 10 may be off by about 0.59 N, and a load of 0 by 0.002 N.
void expectNear(double lane, double ref, double scale, const std::string& what) {
    EXPECT_NEAR(lane, ref, 2e-4 * (std::abs(ref) + scale)) << what;
}

/// A wheel of a built vehicle: where it sits and how it is set up.
struct WheelSetup {
    const char* name;
    Vec3 mount;  ///< body frame, the centre at full compression
    float radius = 0.33f;
    float suspension = 0.3f;  ///< m of travel
    float motor = 0;          ///< N·m
    float brake = 0;          ///< N·m
    float steer = 0;          ///< degrees
    bool antiLock = false;
    float sideStiffness = 1.0f;
};

struct Vehicle {
    GameObject* root = nullptr;
    RigidBody* body = nullptr;
    std::vector<WheelCollider*> wheels;  ///< in the order asked for

    WheelCollider* wheel(const std::string& name) const {
        for (WheelCollider* w : wheels)
            if (w->name() == name) return w;
        return nullptr;
    }
};

/// A box body of `mass` kg with the wheels of `setups` added in the order of
/// `order` (indices into `setups`); `vehicle.wheels` follows `setups`.
Vehicle addVehicle(World& w, float mass, const std::vector<WheelSetup>& setups,
                   const std::vector<int>& order, const Vec3& at, const Vec3& velocity = {}) {
    Vehicle car;
    w.beginBatch();
    GameObject* root = w.createObject("Vehicle");
    car.root = root;
    root->transform().setPosition(at);
    car.body = root->addComponent<RigidBody>();
    car.body->setMass(mass);
    car.body->setAngularDrag(0.0f);
    auto* box = root->addComponent<BoxCollider>();
    box->setSize(Vec3(1.8f, 0.6f, 5.0f));
    box->setCenter(Vec3(0, 0.5f, 0));
    // Sized up front so that each wheel lands at its set-up's index, whatever order they are
    // created in.
    car.wheels.resize(setups.size());
    for (int i : order) {
        const WheelSetup& setup = setups[i];
        GameObject* o = w.createObject(setup.name, &root->transform());
        o->transform().setLocalPosition(setup.mount);
        WheelCollider* wc = o->addComponent<WheelCollider>();
        wc->setRadius(setup.radius);
        wc->setSuspensionDistance(setup.suspension);
        wc->setForceAppPointDistance(0.3f);
        wc->configureVehicleSubsteps(40.0f, 13, 8);
        wc->setMotorTorque(setup.motor);
        wc->setBrakeTorque(setup.brake);
        wc->setSteerAngle(setup.steer);
        wc->setAntiLock(setup.antiLock);
        // Copied, changed and set back, so that the rest of the sideways curve keeps its default.
        WheelFrictionCurve side = wc->sidewaysFriction();
        side.stiffness = setup.sideStiffness;
        wc->setSidewaysFriction(side);
        car.wheels[i] = wc;
    }
    w.endBatch();
    car.body->setVelocity(velocity);
    return car;
}

/// Three axles and a spare carried high on the back, out of the ground's reach.
std::vector<WheelSetup> truckWheels() {
    // The spare must stay at index 6, where the tests look for it. Its lowest point is 0.4 - 0.05
    // - 0.2 = 0.15 m above the body's origin, while the other wheels reach well below it.
    // Stiffness, brake and anti-lock differ between left and right on the driven or braked axles,
    // so wheels that changed places would alter the drive.
    return {
        {"FL", {-0.8f, 0, 1.8f}, 0.33f, 0.3f, 0, 0, 8.0f},
        {"FR", {0.8f, 0, 1.8f}, 0.33f, 0.3f, 0, 0, 8.0f},
        {"ML", {-0.8f, 0, 0}, 0.33f, 0.3f, 500.0f},
        {"MR", {0.8f, 0, 0}, 0.33f, 0.3f, 500.0f, 0, 0, false, 0.8f},
        {"RL", {-0.8f, 0, -1.8f}, 0.33f, 0.3f, 0, 400.0f, 0, true},
        {"RR", {0.8f, 0, -1.8f}, 0.33f, 0.3f, 0, 400.0f, 0, false, 1.2f},
        {"Spare", {0, 0.4f, -2.2f}, 0.2f, 0.05f, 30.0f},
    };
}

}  // namespace

TEST(WheelLanesTest, FourWheelsSideBySideMatchTheOneAtATimeModel) {
    Log::setStderr(false);
    for (const LaneCase& c : laneCases()) {
        // The time covered is 0.02 s either way. One sub-step tests the arithmetic by itself;
        // thirteen also test what is carried from one sub-step to the next, such as spin and
        // compression.
        for (int n : {1, 13}) {
            const double h = 0.02 / n;
            std::vector<RefWheel> refWheels = c.wheels, laneWheels = c.wheels;
            RefBody refBody{c.v, c.w}, laneBody{c.v, c.w};
            referenceSubsteps(refWheels, refBody, n, h);
            laneSubsteps(laneWheels, laneBody, n, h);
            const std::string at = std::string(c.what) + ", " + std::to_string(n) + " sub-steps";
            const auto vec = [&](V3 a, V3 b, double scale, const std::string& what) {
                expectNear(a.x, b.x, scale, what + ".x, " + at);
                expectNear(a.y, b.y, scale, what + ".y, " + at);
                expectNear(a.z, b.z, scale, what + ".z, " + at);
            };
            vec(laneBody.v, refBody.v, 0.01, "v");
            vec(laneBody.w, refBody.w, 0.01, "w");
            vec(laneBody.totalLinear, refBody.totalLinear, 10, "linear impulse");
            vec(laneBody.totalAngular, refBody.totalAngular, 10, "angular impulse");
            for (size_t i = 0; i < c.wheels.size(); ++i) {
                const RefWheel& a = laneWheels[i];
                const RefWheel& b = refWheels[i];
                const std::string wheel = "wheel " + std::to_string(i);
                expectNear(a.omega, b.omega, 0.1, wheel + " spin, " + at);
                expectNear(a.load, b.load, 10, wheel + " load, " + at);
                expectNear(a.brakeTorque, b.brakeTorque, 1, wheel + " brake, " + at);
                expectNear(a.forwardSlip, b.forwardSlip, 1e-3, wheel + " forward slip, " + at);
                expectNear(a.sideTan, b.sideTan, 1e-3, wheel + " side slip, " + at);
                expectNear(a.compression, b.compression, 1e-3, wheel + " compression, " + at);
                vec(a.groundImpulse, b.groundImpulse, 1, wheel + " ground impulse");
            }
        }
    }
}

TEST(WheelLanesTest, SixWheelsAndAHangingSpareCarryTheTruckAndSpinTheSpareFreely) {
    Log::setStderr(false);
    World w;
    physics_test::addGround(w);
    std::vector<WheelSetup> setups = truckWheels();
    // The truck should simply stand here, so the drive settings of the shared set-ups are cleared
    // and just the spare keeps its 30 N·m.
    for (WheelSetup& s : setups) s.brake = s.steer = 0;
    for (WheelSetup& s : setups) s.motor = std::string(s.name) == "Spare" ? s.motor : 0.0f;
    const float mass = 2400.0f;
    Vehicle truck = addVehicle(w, mass, setups, {0, 1, 2, 3, 4, 5, 6}, Vec3(0, 0.6f, 0));
    physics_test::step(w, 150);
    float loads = 0;
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(truck.wheels[i]->isGrounded()) << setups[i].name;
        WheelHit hit;
        ASSERT_TRUE(truck.wheels[i]->getGroundHit(hit)) << setups[i].name;
        loads += hit.force;
    }
    // The six loads must add up to the weight, 2400 · 9.81 = 23544 N, within about 235 N. The
    // spare carries none of it.
    EXPECT_NEAR(loads, mass * 9.81f, 0.01f * mass * 9.81f);
    EXPECT_LT(vec::magnitude(truck.body->velocity()), 0.01f);
    // The spare only spins: ω' = (ω + h/I · T) / (1 + h · rate / I) each sub-step.
    WheelCollider& spare = *truck.wheels[6];
    EXPECT_FALSE(spare.isGrounded());
    const double inertia = 0.5 * spare.mass() * spare.radius() * spare.radius();
    const double h = 0.02 / 13;
    double omega = 0;
    // Replays the 1950 sub-steps from a standing start. The spin climbs towards torque / rate,
    // where motor and damping balance.
    for (int k = 0; k < 150 * 13; ++k)
        omega = (omega + h / inertia * 30.0) / (1.0 + h * spare.wheelDampingRate() / inertia);
    EXPECT_NEAR(spare.angularVelocity(), omega, 1e-3 * omega);
}

TEST(WheelLanesTest, TheOrderWheelsAreAddedInDoesNotChangeTheDrive) {
    Log::setStderr(false);
    const std::vector<WheelSetup> setups = truckWheels();
    // Seven wheels need two records of four, so another order can give a wheel other neighbours.
    // The results are held to a small tolerance and not to equal bits, because floats summed in
    // another order round differently.
    const std::vector<std::vector<int>> orders = {
        {0, 1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1, 0}, {2, 6, 0, 4, 1, 5, 3}};
    struct End {
        Vec3 position, velocity;
        std::vector<float> spins;
    };
    std::vector<End> ends;
    for (const auto& order : orders) {
        World w;
        physics_test::addGround(w);
        Vehicle truck = addVehicle(w, 2400.0f, setups, order, Vec3(0, 0.5f, 0), Vec3(0, 0, 12.0f));
        physics_test::step(w, 150);
        End e{truck.root->transform().position(), truck.body->velocity(), {}};
        // truck.wheels follows the set-ups and not the order of adding, so entry i is the same
        // wheel in every run.
        for (WheelCollider* wc : truck.wheels) e.spins.push_back(wc->angularVelocity());
        ends.push_back(e);
    }
    // The truck went somewhere: it turned and the brakes and motors worked.
    ASSERT_GT(std::abs(ends[0].position.x), 1.0f);
    for (size_t k = 1; k < ends.size(); ++k) {
        EXPECT_LT(vec::distance(ends[k].position, ends[0].position), 1e-3f) << "order " << k;
        EXPECT_LT(vec::distance(ends[k].velocity, ends[0].velocity), 1e-3f) << "order " << k;
        for (size_t i = 0; i < setups.size(); ++i)
            EXPECT_NEAR(ends[k].spins[i], ends[0].spins[i],
                        1e-3f * (1 + std::abs(ends[0].spins[i])))
                << setups[i].name << ", order " << k;
    }
}

TEST(WheelLanesTest, TwoBodiesTakenInTurnsGetTheBitsEachGetsAlone) {
    Log::setStderr(false);
    const std::vector<LaneCase> cases = laneCases();
    // A six-wheeled body in two records, beside a four-wheeled one.
    LaneCase six = cases[1];
    // Adds wheels 0 and 3 of the wheelspin case to the four copied ones. The copy keeps its name,
    // so failure messages call this body two_wheels_in_the_air.
    for (int i : {0, 3}) six.wheels.push_back(cases[2].wheels[i]);
    // Holds references, so `cases` and `six` must live as long as the pairs do.
    struct Pair {
        const LaneCase& a;
        int na;
        const LaneCase& b;
        int nb;
    };
    // Unequal sub-step counts, such as 13 beside 5, make one body finish first while the other has
    // to go on alone. The last pair also sets two records against one.
    const std::vector<Pair> pairs = {{cases[0], 13, cases[3], 13},
                                     {cases[2], 13, cases[1], 5},
                                     {cases[3], 1, cases[0], 13},
                                     {six, 13, cases[2], 8}};
    // Collects the body's motion and the wheels' results as raw bits, so that even a difference in
    // the last place of a float fails the comparison.
    const auto bits = [](const LaneRun& r) {
        std::vector<uint32_t> out;
        const auto add = [&](F4 x) {
            for (int l = 0; l < 4; ++l) out.push_back(std::bit_cast<uint32_t>(x[l]));
        };
        for (F4 x : {r.body.v, r.body.w, r.body.totalLinear, r.body.totalAngular}) add(x);
        for (const WheelLanes& b : r.blocks)
            for (F4 x : {b.omega, b.compression, b.load, b.brakeTorque, b.forwardSlip, b.sideTan,
                         b.groundImpulseX, b.groundImpulseY, b.groundImpulseZ})
                add(x);
        return out;
    };
    for (const Pair& p : pairs) {
        const std::string at = std::string(p.a.what) + " beside " + p.b.what;
        // Builds fresh records on each call, because substeps() changes them in place. Both bodies
        // cover 0.02 s, whatever their sub-step counts.
        const auto lanesFor = [](const LaneCase& c, int n) {
            return prepareLanes(c.wheels, RefBody{c.v, c.w}, n, 0.02 / n);
        };
        LaneRun aloneA = lanesFor(p.a, p.na), aloneB = lanesFor(p.b, p.nb);
        // An empty Run stands in for the partner, so both results come from the same two-body
        // function.
        WheelLanes::substeps(aloneA.run(), WheelLanes::Run{});
        WheelLanes::substeps(aloneB.run(), WheelLanes::Run{});
        LaneRun pairA = lanesFor(p.a, p.na), pairB = lanesFor(p.b, p.nb);
        WheelLanes::substeps(pairA.run(), pairB.run());
        EXPECT_EQ(bits(pairA), bits(aloneA)) << at;
        EXPECT_EQ(bits(pairB), bits(aloneB)) << at;
        // The pair did move: a mix-up of the two bodies would show.
        EXPECT_NE(bits(aloneA), bits(lanesFor(p.a, p.na))) << at;
    }
}
