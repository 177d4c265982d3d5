// The wheel contact model. See wheel_collider.h for the outline; the
// numbered steps below follow it.

#include "engine/core/game_object.h"
#include "engine/physics/anti_lock.h"
#include "engine/physics/physics_backend.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/rolling_resistance.h"
#include "engine/physics/traction_control.h"
#include "engine/physics/wheel_collider.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

namespace engine::detail {

namespace {

// Below this contact speed, with no motor torque, the tyres hold the car still, m/s.
constexpr float kRestSpeed = 0.2f;
constexpr int kRestIterations = 4;
// Slip ratios never divide by less than this speed, m/s.
constexpr float kSlipSpeedFloor = 1.0f;

struct WheelStep {
    bool grounded = false;
    btVector3 normal, forward, side, rel, groundVelocity, point;
    float compression = 0;  ///< m, integrated through the sub-steps
    float measured = 0;     ///< m, from the ray
    float weight = 0;       ///< N, the sprung mass's weight along the normal
    float inertia = 1;      ///< kg·m²
    float load = 0;         ///< N, last sub-step
    float brake = 0;        ///< N·m against the spin, last sub-step (rolling included)
    float forwardSlip = 0;
    float sideTan = 0;              ///< tan of the sideways slip, last sub-step
    float sideSlip = 0;             ///< rad, last sub-step; NaN when it had no need of the angle
    btRigidBody* ground = nullptr;  ///< a movable body under the wheel
    btVector3 groundImpulse{0, 0, 0};
    Collider* collider = nullptr;
};

/// What the sub-steps read of one wheel, gathered once per step so the
/// inner loop touches no component and works on one compact record.
struct WheelConstants {
    float omega = 0;           ///< rad/s, the spin carried through the sub-steps
    float radius = 0;          ///< m
    float spinPerTorque = 0;   ///< rad/s per N·m over one sub-step (h / inertia)
    float dampingDivisor = 1;  ///< the spin divides by this each sub-step
    float motor = 0;           ///< N·m
    float brake = 0;           ///< N·m
    float spring = 0;          ///< N/m
    float springRest = 0;      ///< m of compression the spring holds at no force
    float damper = 0;          ///< N·s/m
    float travel = 0;          ///< m
    float sprungMass = 0;      ///< kg, floored
    float capXDivisor = 1;     ///< h × (1/m + r²/I): slip speed to the force that stops it
    float rolling = 0;         ///< rolling resistance coefficient on this surface
    float sideFlatTan = 0;     ///< beyond this |tan| of the sideways slip its curve is flat
    bool antiLock = false;
    bool tractionControl = false;
    WheelFrictionCurve fc, sc;
};

/// tan of the slip from which `c` is flat, a little beyond so that a slip
/// past it is past the curve's knee whatever atan rounds to; infinite when
/// the knee is near a right angle.
float flatTan(const WheelFrictionCurve& c) {
    const float knee = c.flatSlip();
    if (!(knee < 1.5f)) return std::numeric_limits<float>::infinity();
    return static_cast<float>(std::tan(static_cast<double>(knee)) * 1.0001 + 1e-6);
}

/// Brake torque opposes the spin and never reverses it: a wheel that would
/// cross zero stops.
float applyBrake(float omega, float brakeTorque, float spinPerTorque) {
    float drop = spinPerTorque * brakeTorque;
    if (std::abs(omega) <= drop) return 0.0f;
    return omega - std::copysign(drop, omega);
}

}  // namespace

void VehicleSolver::step(PhysicsBackend& be, BodyRecord& b, float dt) {
    btRigidBody& body = *b.body;
    auto& wheels = b.vehicle.wheels;
    const int count = std::min(static_cast<int>(wheels.size()), VehicleRecord::kMaxWheels);
    const btTransform& pose = body.getWorldTransform();
    const btMatrix3x3& basis = pose.getBasis();
    const btVector3 com = pose.getOrigin();
    btVector3 v = body.getLinearVelocity();
    btVector3 w = body.getAngularVelocity();
    const float invMass = body.getInvMass();
    const btMatrix3x3& invInertia = body.getInvInertiaTensorWorld();
    const btVector3 gravity = body.getGravity();
    const btVector3 userAccel = body.getTotalForce() * invMass;
    const btVector3 userAngular = invInertia * body.getTotalTorque();

    std::array<WheelStep, VehicleRecord::kMaxWheels> ws;

    // 1. One ray per wheel, all against what one walk of the broadphase
    // found around the car's wheels.
    btVector3 near0(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), near1 = -near0;
    for (int i = 0; i < count; ++i) {
        const WheelCollider& wc = *wheels[i].wheel;
        const btVector3 mount = pose * wheels[i].mount;
        const btVector3 end =
            mount - (basis * wheels[i].up) * (wc.suspensionDistance() + wc.radius());
        near0.setMin(mount);
        near0.setMin(end);
        near1.setMax(mount);
        near1.setMax(end);
    }
    be.gatherNear(near0, near1);
    for (int i = 0; i < count; ++i) {
        WheelLocal& l = wheels[i];
        WheelCollider& wc = *l.wheel;
        WheelStep& s = ws[i];
        // A spin gone non-finite would poison the body through the tyre
        // forces for good; the wheel starts again at rest instead.
        WheelColliderState& spin = wc.solverState();
        if (!std::isfinite(spin.angularVelocity) || !std::isfinite(spin.spinAngle))
            spin.angularVelocity = spin.spinAngle = 0;
        s.inertia = 0.5f * wc.mass() * wc.radius() * wc.radius();
        const btVector3 up = basis * l.up;
        const btVector3 mount = pose * l.mount;
        const float reach = wc.suspensionDistance() + wc.radius();
        RaycastHit hit;
        const uint32_t mask = be.layerRow(wc.gameObject().layer());
        if (!be.raycastNear(mount, mount - up * reach, mask, &body, hit, reach)) continue;
        const float extension =
            std::clamp(hit.distance - wc.radius(), 0.0f, wc.suspensionDistance());
        s.compression = wc.suspensionDistance() - extension;
        s.measured = s.compression;
        s.normal = toBt(hit.normal);
        btVector3 fwd = quatRotate(steerRotation(l, up, wc.steerAngle()), basis * l.forward);
        fwd -= s.normal * fwd.dot(s.normal);
        if (fwd.length2() < 1e-8f) continue;  // the ground faces along the wheel
        s.grounded = true;
        s.forward = fwd.normalized();
        s.side = s.normal.cross(s.forward);
        s.point = toBt(hit.point);
        s.rel = s.point + up * wc.forceAppPointDistance() - com;
        s.weight = wc.solverState().sprungMass * std::max(0.0f, -gravity.dot(s.normal));
        s.collider = hit.collider;
        s.groundVelocity.setZero();
        if (hit.rigidBody && hit.rigidBody->record() && hit.rigidBody->record()->inWorld) {
            btRigidBody* g = hit.rigidBody->record()->body.get();
            s.groundVelocity =
                g->getVelocityInLocalPoint(com + s.rel - g->getCenterOfMassPosition());
            if (!g->isStaticOrKinematicObject()) s.ground = g;
        }
    }

    // 2. Sub-steps on a local copy of the body's motion.
    const auto& vr = b.vehicle;
    int n = v.length() < vr.speedThreshold ? vr.stepsBelow : vr.stepsAbove;
    n = std::clamp(n, 1, 64);
    const float h = dt / static_cast<float>(n);
    std::array<WheelConstants, VehicleRecord::kMaxWheels> wk;
    for (int i = 0; i < count; ++i) {
        const WheelCollider& wc = *wheels[i].wheel;
        const float inertia = ws[i].inertia;
        WheelConstants& c = wk[i];
        c.omega = wc.state().angularVelocity;
        c.radius = wc.radius();
        c.spinPerTorque = h / inertia;
        c.dampingDivisor = 1.0f + h * wc.wheelDampingRate() / inertia;
        c.motor = wc.motorTorque();
        c.brake = wc.brakeTorque();
        const JointSpring& sp = wc.suspensionSpring();
        c.spring = sp.spring;
        c.springRest = sp.targetPosition * wc.suspensionDistance();
        c.damper = sp.damper;
        c.travel = wc.suspensionDistance();
        c.sprungMass = std::max(wc.state().sprungMass, 1e-3f);
        c.capXDivisor = h * (1.0f / c.sprungMass + c.radius * c.radius / inertia);
        c.rolling = wc.rollingResistance() * wc.surfaceRollingFactor();
        c.antiLock = wc.antiLock() && !wc.parkingBrake();
        c.tractionControl = wc.tractionControl();
        c.fc = wc.forwardFriction();
        c.sc = wc.sidewaysFriction();
        c.sideFlatTan = ws[i].grounded ? flatTan(c.sc) : 0.0f;
    }
    btVector3 totalLinear(0, 0, 0), totalAngular(0, 0, 0);
    for (int k = 0; k < n; ++k) {
        btVector3 linear(0, 0, 0), angular(0, 0, 0);
        for (int i = 0; i < count; ++i) {
            WheelStep& s = ws[i];
            WheelConstants& c = wk[i];
            const float r = c.radius;
            float omega = c.omega;
            if (!s.grounded) {
                omega += c.spinPerTorque * c.motor;
                omega = applyBrake(omega, c.brake, c.spinPerTorque);
                c.omega = omega / c.dampingDivisor;
                continue;
            }
            const btVector3 vp = v + w.cross(s.rel) - s.groundVelocity;
            const float compressionSpeed = -vp.dot(s.normal);
            float load =
                c.spring * (s.compression - c.springRest) + s.weight + c.damper * compressionSpeed;
            load = std::max(0.0f, load);

            const float vLong = vp.dot(s.forward);
            const float vLat = vp.dot(s.side);
            const float surface = omega * r;
            const float slipSpeed = vLong - surface;
            const float fwdSlip =
                slipSpeed / std::max({std::abs(vLong), std::abs(surface), kSlipSpeedFloor});
            // The sideways slip is atan of this; past the curve's knee the
            // grip is flat and the angle itself is not needed.
            const float sideTan = vLat / (std::abs(vLong) + kSlipSpeedFloor);
            const WheelFrictionCurve& fc = c.fc;
            const WheelFrictionCurve& sc = c.sc;
            const bool flat = std::abs(sideTan) > c.sideFlatTan;
            const float sideSlip = flat ? 0.0f : std::atan(sideTan);
            const float sideGrip = flat ? sc.asymptoteValue : sc.evaluate(sideSlip);
            float fx = -std::copysign(fc.evaluate(fwdSlip) * fc.stiffness * load, fwdSlip);
            float fy = -std::copysign(sideGrip * sc.stiffness * load, sideTan);

            // No force may carry the slip past zero within one sub-step: that
            // overshoot is what makes stiff tyres ring at low speed.
            const float ms = c.sprungMass;
            const float capX = std::abs(slipSpeed) / c.capXDivisor;
            const float capY = std::abs(vLat) * ms / h;
            fx = std::clamp(fx, -capX, capX);
            fy = std::clamp(fy, -capY, capY);
            // Combined grip stays inside the ellipse of the two peaks.
            const float px = fc.peak() * fc.stiffness * load;
            const float py = sc.peak() * sc.stiffness * load;
            if (px > 0 && py > 0) {
                const float q = (fx / px) * (fx / px) + (fy / py) * (fy / py);
                if (q > 1.0f) {
                    const float scale = 1.0f / std::sqrt(q);
                    fx *= scale;
                    fy *= scale;
                }
            } else {
                fx = fy = 0;
            }

            float brake = c.brake;
            // With no brake asked for the assist has nothing to hold back.
            if (c.antiLock && brake > 0)
                brake = antiLockBrakeTorque(brake, fc.peak() * fc.stiffness * load, r, vLong,
                                            fwdSlip, fc.extremumSlip);
            brake += rollingResistanceTorque(c.rolling, load, r);
            const float motor = c.tractionControl ? tractionControlMotorTorque(
                                                        c.motor, px, r, fwdSlip, fc.extremumSlip,
                                                        fc.asymptoteValue / fc.peak())
                                                  : c.motor;
            omega += c.spinPerTorque * (motor - fx * r);
            omega = applyBrake(omega, brake, c.spinPerTorque);
            c.omega = omega / c.dampingDivisor;

            const btVector3 force = s.normal * load + s.forward * fx + s.side * fy;
            linear += force * h;
            angular += s.rel.cross(force) * h;
            if (s.ground) s.groundImpulse += force * h;
            s.compression = std::clamp(s.compression + compressionSpeed * h, 0.0f, c.travel);
            s.load = load;
            s.brake = brake;
            s.forwardSlip = fwdSlip;
            s.sideTan = sideTan;
            s.sideSlip = flat ? std::numeric_limits<float>::quiet_NaN() : sideSlip;
        }
        v += linear * invMass + (gravity + userAccel) * h;
        w += invInertia * angular + userAngular * h;
        totalLinear += linear;
        totalAngular += angular;
    }
    for (int i = 0; i < count; ++i) wheels[i].wheel->solverState().angularVelocity = wk[i].omega;

    // 3. Rest: at a crawl with no throttle the tyres cancel the contact
    // velocity like static friction, a few rounds so the wheels settle
    // together. Sideways each tyre holds up to its grip; along the wheel
    // only what its brake and rolling resistance can hold, so an unbraked
    // car rolls away down a slope.
    bool throttle = false;
    for (int i = 0; i < count; ++i) throttle = throttle || wheels[i].wheel->motorTorque() != 0.0f;
    if (!throttle) {
        std::array<btVector3, VehicleRecord::kMaxWheels> held;
        std::array<float, VehicleRecord::kMaxWheels> alongLimit{}, sideLimit{};
        for (int i = 0; i < count; ++i) {
            const WheelStep& s = ws[i];
            const WheelCollider& wc = *wheels[i].wheel;
            held[i].setZero();
            if (!s.grounded || s.load <= 0) continue;
            btVector3 vp = v + w.cross(s.rel) - s.groundVelocity;
            vp -= s.normal * vp.dot(s.normal);
            if (vp.length() >= kRestSpeed) continue;
            const WheelFrictionCurve& fc = wc.forwardFriction();
            const WheelFrictionCurve& sc = wc.sidewaysFriction();
            const float grip = fc.peak() * fc.stiffness * s.load;
            alongLimit[i] = std::min(grip, s.brake / wc.radius()) * dt;
            sideLimit[i] = sc.peak() * sc.stiffness * s.load * dt;
        }
        for (int it = 0; it < kRestIterations; ++it)
            for (int i = 0; i < count; ++i) {
                if (sideLimit[i] <= 0) continue;
                const WheelStep& s = ws[i];
                btVector3 vp = v + w.cross(s.rel) - s.groundVelocity;
                vp -= s.normal * vp.dot(s.normal);
                const float speed = vp.length();
                if (speed < 1e-7f) continue;
                const btVector3 dir = vp / speed;
                const btVector3 rxd = s.rel.cross(dir);
                const float k = invMass + (invInertia * rxd).dot(rxd);
                const btVector3 want = held[i] - dir * (speed / k);
                const float along = std::clamp(want.dot(s.forward), -alongLimit[i], alongLimit[i]);
                const float side = std::clamp(want.dot(s.side), -sideLimit[i], sideLimit[i]);
                const btVector3 capped = s.forward * along + s.side * side;
                const btVector3 delta = capped - held[i];
                held[i] = capped;
                v += delta * invMass;
                w += invInertia * s.rel.cross(delta);
                totalLinear += delta;
                totalAngular += s.rel.cross(delta);
                if (ws[i].ground) ws[i].groundImpulse += delta;
            }
    }

    // 4. The summed change goes to Bullet; Bullet adds gravity and user forces itself.
    body.applyCentralImpulse(totalLinear);
    body.applyTorqueImpulse(totalAngular);
    for (int i = 0; i < count; ++i) {
        WheelStep& s = ws[i];
        WheelCollider& wc = *wheels[i].wheel;
        if (s.ground) {
            s.ground->activate(true);
            s.ground->applyImpulse(-s.groundImpulse,
                                   com + s.rel - s.ground->getCenterOfMassPosition());
        }
        wc.solverState().grounded = s.grounded;
        wc.solverState().spinAngle = std::fmod(
            wc.solverState().spinAngle + wc.solverState().angularVelocity * dt * kRad2Deg, 360.0f);
        if (!s.grounded) {
            wc.solverState().compression = 0;
            wc.solverState().hit = WheelHit{};
            continue;
        }
        wc.solverState().compression = s.measured;
        WheelHit& hit = wc.solverState().hit;
        hit.point = toVec(s.point);
        hit.normal = toVec(s.normal);
        hit.forwardDir = toVec(s.forward);
        hit.sidewaysDir = toVec(s.side);
        hit.forwardSlip = s.forwardSlip;
        hit.sidewaysSlip = std::isnan(s.sideSlip) ? std::atan(s.sideTan) : s.sideSlip;
        hit.force = s.load;
        hit.collider = s.collider;
    }
}

btQuaternion VehicleSolver::steerRotation(WheelLocal& l, const btVector3& up, float degrees) {
    const uint32_t bits = std::bit_cast<uint32_t>(degrees);
    if (bits != l.steerBits) {
        const float angle = degrees * kDeg2Rad;
        l.steerHalfSin = std::sin(angle * 0.5f);
        l.steerHalfCos = std::cos(angle * 0.5f);
        l.steerBits = bits;
    }
    const float s = l.steerHalfSin / up.length();
    return btQuaternion(up.x() * s, up.y() * s, up.z() * s, l.steerHalfCos);
}

void VehicleSolver::updatePoses(BodyRecord& b) {
    const btTransform& pose = b.body->getWorldTransform();
    for (WheelLocal& l : b.vehicle.wheels) {
        WheelCollider& wc = *l.wheel;
        const btVector3 up = pose.getBasis() * l.up;
        const float extension = wc.solverState().grounded
                                    ? wc.suspensionDistance() - wc.solverState().compression
                                    : wc.suspensionDistance();
        const btVector3 centre = pose * l.mount - up * extension;
        const btQuaternion steer = steerRotation(l, up, wc.steerAngle());
        const btQuaternion spin(btVector3(1, 0, 0), wc.solverState().spinAngle * kDeg2Rad);
        wc.solverState().posePosition = toVec(centre);
        wc.solverState().poseRotation =
            glm::normalize(toQuat(steer * pose.getRotation() * l.rotation * spin));
        wc.solverState().poseValid = true;
    }
}

void VehicleSolver::computeSprungMasses(BodyRecord& b) {
    auto& wheels = b.vehicle.wheels;
    const int n = static_cast<int>(wheels.size());
    if (n == 0) return;
    const double mass = b.component->mass();
    btVector3 up(0, 0, 0);
    for (const auto& l : wheels) up += l.up;
    up = up.length2() > 1e-8f ? up.normalized() : btVector3(0, 1, 0);
    btVector3 e1 = std::abs(up.x()) < 0.9f ? btVector3(1, 0, 0) : btVector3(0, 0, 1);
    e1 = (e1 - up * e1.dot(up)).normalized();
    const btVector3 e2 = up.cross(e1);

    // The shares closest to equal that sum to the mass and balance about the
    // centre of mass (the body frame's origin) in the ground plane.
    double sx = 0, sz = 0, sxx = 0, sxz = 0, szz = 0;
    std::array<double, VehicleRecord::kMaxWheels> x{}, z{};
    const int m = std::min(n, VehicleRecord::kMaxWheels);
    for (int i = 0; i < m; ++i) {
        x[i] = wheels[i].mount.dot(e1);
        z[i] = wheels[i].mount.dot(e2);
        sx += x[i];
        sz += z[i];
        sxx += x[i] * x[i];
        sxz += x[i] * z[i];
        szz += z[i] * z[i];
    }
    double a[3][3] = {{double(m), sx, sz}, {sx, sxx, sxz}, {sz, sxz, szz}};
    const double rhs[3] = {0, -mass / m * sx, -mass / m * sz};
    const double trace = a[0][0] + a[1][1] + a[2][2];
    auto det3 = [](double q[3][3]) {
        return q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) -
               q[0][1] * (q[1][0] * q[2][2] - q[1][2] * q[2][0]) +
               q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0]);
    };
    // Wheels in a line cannot balance sideways; a little regularisation picks
    // the nearest balance instead.
    if (std::abs(det3(a)) < 1e-9 * trace * trace * trace)
        for (int i = 0; i < 3; ++i) a[i][i] += 1e-3 * trace;
    const double det = det3(a);
    double lambda[3];
    for (int c = 0; c < 3; ++c) {
        double q[3][3];
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) q[r][k] = k == c ? rhs[r] : a[r][k];
        lambda[c] = det3(q) / det;
    }
    double total = 0;
    std::array<double, VehicleRecord::kMaxWheels> share{};
    for (int i = 0; i < m; ++i) {
        share[i] = std::max(0.0, mass / m + lambda[0] + lambda[1] * x[i] + lambda[2] * z[i]);
        total += share[i];
    }
    for (int i = 0; i < m; ++i)
        wheels[i].wheel->solverState().sprungMass =
            static_cast<float>(total > 0 ? share[i] * mass / total : mass / m);
}

}  // namespace engine::detail
