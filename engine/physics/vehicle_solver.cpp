// The wheel contact model. See wheel_collider.h for the outline; the
// numbered steps below follow it.

#include "engine/core/game_object.h"
#include "engine/physics/physics_backend.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/physics/wheel_lanes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <span>

namespace engine::detail {

namespace {

// Below this contact speed, with no motor torque, the tyres hold the car still, m/s.
constexpr float kRestSpeed = 0.2f;
constexpr int kRestIterations = 4;

// Left unset when made: a step fills the first few of sixteen, and those
// only as far as their wheel's ray gets (begin), so the rest are read only
// for a grounded wheel.
struct WheelStep {
    bool grounded;        ///< set first, for every wheel
    btVector3 mount, up;  ///< the wheel's centre at full compression and its axis, world
    btVector3 normal, forward, side, rel, groundVelocity, point;
    float compression;  ///< m, integrated through the sub-steps
    float measured;     ///< m, from the ray
    float weight;       ///< N, the sprung mass's weight along the normal
    float load;         ///< N, last sub-step
    float brake;        ///< N·m against the spin, last sub-step (rolling included)
    float forwardSlip;
    float sideSlip;       ///< rad, last sub-step
    btRigidBody* ground;  ///< a movable body under the wheel; set first, for every wheel
    btVector3 groundImpulse;
    Collider* collider;
};

// Wheel records of four lanes each hold the most wheels a body may have.
constexpr int kMaxBlocks = (VehicleRecord::kMaxWheels + lanes::kLanes - 1) / lanes::kLanes;

lanes::F4 toLanes(const btVector3& x) {
    return lanes::F4{x.x(), x.y(), x.z(), 0.0f};
}

btVector3 toBullet(lanes::F4 x) {
    return btVector3(x[0], x[1], x[2]);
}

/// One wheel's contact into its lane (its settings are in by then).
void setContact(WheelLanes& wl, int lane, const WheelStep& s) {
    wl.grounded[lane] = -1;
    wl.relX[lane] = s.rel.x();
    wl.relY[lane] = s.rel.y();
    wl.relZ[lane] = s.rel.z();
    wl.groundVelX[lane] = s.groundVelocity.x();
    wl.groundVelY[lane] = s.groundVelocity.y();
    wl.groundVelZ[lane] = s.groundVelocity.z();
    wl.normalX[lane] = s.normal.x();
    wl.normalY[lane] = s.normal.y();
    wl.normalZ[lane] = s.normal.z();
    wl.forwardX[lane] = s.forward.x();
    wl.forwardY[lane] = s.forward.y();
    wl.forwardZ[lane] = s.forward.z();
    wl.sideX[lane] = s.side.x();
    wl.sideY[lane] = s.side.y();
    wl.sideZ[lane] = s.side.z();
    wl.weight[lane] = s.weight;
    wl.compression[lane] = s.compression;
}

}  // namespace

/// A car's wheel step between its rays and its rest hold: what the
/// sub-steps take and give back.
struct VehicleSolver::Working {
    std::array<WheelStep, VehicleRecord::kMaxWheels> ws;
    std::array<WheelLanes, kMaxBlocks> blocks;
    WheelLanes::Body motion;
    int count = 0;
    int blockCount = 0;
    int n = 1;  ///< sub-steps
    float h = 0;

    WheelLanes::Run run() { return {std::span(blocks.data(), blockCount), n, h, &motion}; }
};

void VehicleSolver::solve(const PhysicsBackend& be, BodyRecord& b, float dt, RayScratch& scratch,
                          WheelPass& out) {
    Working car;
    begin(be, b, dt, scratch, car);
    WheelLanes::substeps(car.run(), WheelLanes::Run{});
    finish(b, dt, car, out);
}

void VehicleSolver::solve(const PhysicsBackend& be, BodyRecord& a, BodyRecord& b, float dt,
                          RayScratch& scratch, WheelPass& outA, WheelPass& outB) {
    Working first, second;
    begin(be, a, dt, scratch, first);
    begin(be, b, dt, scratch, second);
    WheelLanes::substeps(first.run(), second.run());
    finish(a, dt, first, outA);
    finish(b, dt, second, outB);
}

void VehicleSolver::begin(const PhysicsBackend& be, BodyRecord& b, float dt, RayScratch& scratch,
                          Working& car) {
    const btRigidBody& body = *b.body;
    auto& wheels = b.vehicle.wheels;
    const int count = car.count =
        std::min(static_cast<int>(wheels.size()), VehicleRecord::kMaxWheels);
    const btTransform& pose = body.getWorldTransform();
    const btMatrix3x3& basis = pose.getBasis();
    const btVector3 com = pose.getOrigin();
    const btVector3 v = body.getLinearVelocity();
    const btVector3 w = body.getAngularVelocity();
    const float invMass = body.getInvMass();
    const btMatrix3x3& invInertia = body.getInvInertiaTensorWorld();
    const btVector3 gravity = body.getGravity();
    const btVector3 userAccel = body.getTotalForce() * invMass;
    const btVector3 userAngular = invInertia * body.getTotalTorque();
    auto& ws = car.ws;

    // 1. One ray per wheel, all against what one walk of the broadphase
    // found around the car's wheels.
    // The box's corners four lanes at a time; lanes::min and max pick as
    // btVector3's setMin and setMax do.
    lanes::F4 near0 = lanes::splat<lanes::F4>(BT_LARGE_FLOAT), near1 = -near0;
    for (int i = 0; i < count; ++i) {
        const WheelCollider& wc = *wheels[i].wheel;
        ws[i].grounded = false;
        ws[i].ground = nullptr;
        const btVector3 mount = ws[i].mount = pose * wheels[i].mount;
        const btVector3 up = ws[i].up = basis * wheels[i].up;
        const btVector3 end = mount - up * (wc.suspensionDistance() + wc.radius());
        near0 = lanes::min(lanes::min(near0, toLanes(mount)), toLanes(end));
        near1 = lanes::max(lanes::max(near1, toLanes(mount)), toLanes(end));
    }
    be.gatherNear(toBullet(near0), toBullet(near1), scratch);
    for (int i = 0; i < count; ++i) {
        WheelLocal& l = wheels[i];
        WheelCollider& wc = *l.wheel;
        WheelStep& s = ws[i];
        // A spin gone non-finite would poison the body through the tyre
        // forces for good; the wheel starts again at rest instead.
        WheelColliderState& spin = wc.solverState();
        if (!std::isfinite(spin.angularVelocity) || !std::isfinite(spin.spinAngle))
            spin.angularVelocity = spin.spinAngle = 0;
        const btVector3 up = s.up;
        const btVector3 mount = s.mount;
        const float reach = wc.suspensionDistance() + wc.radius();
        RaycastHit hit;
        const uint32_t mask = be.layerRow(wc.gameObject().layer());
        if (!be.raycastNear(mount, mount - up * reach, mask, &body, hit, reach, scratch)) continue;
        const float extension =
            std::clamp(hit.distance - wc.radius(), 0.0f, wc.suspensionDistance());
        s.compression = wc.suspensionDistance() - extension;
        s.measured = s.compression;
        s.normal = toBt(hit.normal);
        // Most wheels never steer: at 0° the rotation leaves the axis as it is.
        const float steer = wc.steerAngle();
        btVector3 fwd = basis * l.forward;
        if (steer != 0.0f) fwd = quatRotate(steerRotation(l, up, steer), fwd);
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

    // 2. Sub-steps on a local copy of the body's motion, four wheels at a time.
    const auto& vr = b.vehicle;
    int n = v.length() < vr.speedThreshold ? vr.stepsBelow : vr.stepsAbove;
    n = car.n = std::clamp(n, 1, 64);
    const float h = car.h = dt / static_cast<float>(n);
    car.blockCount = (count + lanes::kLanes - 1) / lanes::kLanes;
    for (int i = 0; i < count; ++i) {
        WheelLanes& wl = car.blocks[i / lanes::kLanes];
        const int lane = i % lanes::kLanes;
        if (lane == 0) wl.clear();
        wl.setWheel(lane, *wheels[i].wheel, h);
        if (ws[i].grounded) setContact(wl, lane, ws[i]);
    }
    WheelLanes::Body& motion = car.motion;
    motion.v = toLanes(v);
    motion.w = toLanes(w);
    motion.invMass = invMass;
    for (int c = 0; c < 3; ++c) motion.invInertiaColumns[c] = toLanes(invInertia.getColumn(c));
    motion.linearStep = toLanes((gravity + userAccel) * h);
    motion.angularStep = toLanes(userAngular * h);
}

void VehicleSolver::finish(BodyRecord& b, float dt, Working& car, WheelPass& out) {
    const btRigidBody& body = *b.body;
    auto& wheels = b.vehicle.wheels;
    const int count = car.count;
    const btVector3 com = body.getWorldTransform().getOrigin();
    const float invMass = body.getInvMass();
    const btMatrix3x3& invInertia = body.getInvInertiaTensorWorld();
    auto& ws = car.ws;
    btVector3 v = toBullet(car.motion.v);
    btVector3 w = toBullet(car.motion.w);
    btVector3 totalLinear = toBullet(car.motion.totalLinear),
              totalAngular = toBullet(car.motion.totalAngular);
    lanes::F4 sideSlips{};
    for (int i = 0; i < count; ++i) {
        const WheelLanes& wl = car.blocks[i / lanes::kLanes];
        const int lane = i % lanes::kLanes;
        if (lane == 0) sideSlips = lanes::atan(wl.sideTan);
        wheels[i].wheel->solverState().angularVelocity = wl.omega[lane];
        WheelStep& s = ws[i];
        if (!s.grounded) continue;
        s.compression = wl.compression[lane];
        s.load = wl.load[lane];
        s.brake = wl.brakeTorque[lane];
        s.forwardSlip = wl.forwardSlip[lane];
        s.sideSlip = sideSlips[lane];
        s.groundImpulse =
            btVector3(wl.groundImpulseX[lane], wl.groundImpulseY[lane], wl.groundImpulseZ[lane]);
    }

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

    // 4. The summed change is for Bullet (apply); Bullet adds gravity and
    // user forces itself.
    out.linear = totalLinear;
    out.angular = totalAngular;
    out.pushCount = 0;
    for (int i = 0; i < count; ++i) {
        WheelStep& s = ws[i];
        WheelCollider& wc = *wheels[i].wheel;
        if (s.ground) out.pushes[out.pushCount++] = {s.ground, -s.groundImpulse, com + s.rel};
        wc.solverState().grounded = s.grounded;
        // fmod is dear and most steps turn the wheel less than a lap past zero.
        const float angle =
            wc.solverState().spinAngle + wc.solverState().angularVelocity * dt * kRad2Deg;
        wc.solverState().spinAngle = std::abs(angle) < 360.0f ? angle : std::fmod(angle, 360.0f);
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
        hit.sidewaysSlip = s.sideSlip;
        hit.force = s.load;
        hit.collider = s.collider;
    }
}

void VehicleSolver::apply(BodyRecord& b, const WheelPass& pass) {
    b.body->applyCentralImpulse(pass.linear);
    b.body->applyTorqueImpulse(pass.angular);
    for (int i = 0; i < pass.pushCount; ++i) {
        const WheelPass::GroundPush& p = pass.pushes[i];
        p.ground->activate(true);
        p.ground->applyImpulse(p.impulse, p.point - p.ground->getCenterOfMassPosition());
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

void VehicleSolver::keepPoseFrames(BodyRecord& b) {
    for (WheelLocal& l : b.vehicle.wheels) {
        WheelPoseInputs& in = l.wheel->solverState().poseInputs;
        in.mount = toVec(l.mount);
        in.up = toVec(l.up);
        in.rotation = toQuat(l.rotation);
    }
}

void VehicleSolver::updatePoses(BodyRecord& b) {
    const btTransform& pose = b.body->getWorldTransform();
    const btMatrix3x3& basis = pose.getBasis();
    const Vec3 rows[3] = {toVec(basis[0]), toVec(basis[1]), toVec(basis[2])};
    const Vec3 origin = toVec(pose.getOrigin());
    for (WheelLocal& l : b.vehicle.wheels) {
        WheelColliderState& st = l.wheel->solverState();
        WheelPoseInputs& in = st.poseInputs;
        for (int r = 0; r < 3; ++r) in.bodyRows[r] = rows[r];
        in.bodyOrigin = origin;
        const float travel = l.wheel->suspensionDistance();
        in.extension = st.grounded ? travel - st.compression : travel;
        in.steer = l.wheel->steerAngle();
        in.spin = st.spinAngle;
        st.poseValid = true;
        st.poseStale = true;
    }
}

void VehicleSolver::poseFrom(const WheelPoseInputs& in, Vec3& position, Quat& rotation) {
    const Vec3* r = in.bodyRows;
    const btTransform pose(
        btMatrix3x3(r[0].x, r[0].y, r[0].z, r[1].x, r[1].y, r[1].z, r[2].x, r[2].y, r[2].z),
        toBt(in.bodyOrigin));
    const btVector3 up = pose.getBasis() * toBt(in.up);
    const btVector3 centre = pose * toBt(in.mount) - up * in.extension;
    // steerRotation's rotation, without its cache: a read is rare.
    const float angle = in.steer * kDeg2Rad;
    const float s = std::sin(angle * 0.5f) / up.length();
    const btQuaternion steer(up.x() * s, up.y() * s, up.z() * s, std::cos(angle * 0.5f));
    const btQuaternion spin(btVector3(1, 0, 0), in.spin * kDeg2Rad);
    position = toVec(centre);
    rotation = glm::normalize(toQuat(steer * pose.getRotation() * toBt(in.rotation) * spin));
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
