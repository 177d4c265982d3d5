// The physics step and the joints: transforms in, wheels, Bullet, transforms
// out, breaks, events.

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_backend.h"
#include "engine/physics/rigid_body.h"

#include <cmath>

namespace engine::detail {

namespace {

btTransform poseOf(const Transform& t) {
    return btTransform(toBt(t.rotation()), toBt(t.position()));
}

// Builds a right-handed orthonormal frame whose columns are the joint's x, y and z axes in world
// space. A unit vector has squared length 1, so a value below 0.5 means the input gave no usable
// direction and a substitute is taken. With x = (1,0,0) and y = (0,1,0), z comes out as (0,0,1).
btMatrix3x3 jointBasis(const Quat& objectRotation, const Vec3& axis, const Vec3& secondary) {
    Vec3 x = vec::normalized(objectRotation * axis);
    if (vec::sqrMagnitude(x) < 0.5f) x = objectRotation * vec::right;
    Vec3 y = vec::normalized(vec::projectOnPlane(objectRotation * secondary, x));
    if (vec::sqrMagnitude(y) < 0.5f) {
        Vec3 any = std::abs(x.y) < 0.9f ? vec::up : vec::right;
        y = vec::normalized(vec::projectOnPlane(any, x));
    }
    Vec3 z = glm::cross(x, y);
    return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}

}  // namespace

void PhysicsBackend::step(float dt) {
    ++steps_;
    // Only an activation, enabling or destruction somewhere can switch a
    // record on or off; a quiet world skips the walk over every collider.
    if (const uint64_t changes = world_.livenessChanges(); changes != polledLiveness_) {
        polledLiveness_ = changes;
        pollLiveness();
    }
    sync();
    pushTransforms(dt);

    stepWheels(dt);

    for (auto& b : bodies_) {
        if (!b->inWorld) continue;
        b->preLinear = b->body->getLinearVelocity();
        b->preAngular = b->body->getAngularVelocity();
    }
    // Joints that Bullet leaves unsolved this step, such as those between sleeping bodies, would
    // otherwise show checkJointBreaks the load of an earlier step.
    for (auto& j : joints_) {
        j->feedback.m_appliedForceBodyA.setZero();
        j->feedback.m_appliedForceBodyB.setZero();
        j->feedback.m_appliedTorqueBodyA.setZero();
        j->feedback.m_appliedTorqueBodyB.setZero();
    }

    // With zero sub-steps allowed, Bullet advances once by exactly dt and keeps no leftover time,
    // so one call here is one simulation step.
    dynamics_->stepSimulation(dt, 0, dt);
    if (staticTreeStale_ && steps_ >= staticTreeDue_) optimizeStaticTree();

    pullTransforms();
    for (auto& b : bodies_)
        if (b->inWorld && !b->vehicle.wheels.empty()) VehicleSolver::updatePoses(*b);
    checkJointBreaks(dt);
    collectPairs();
    dispatching_ = true;
    dispatchEvents();
    dispatching_ = false;
}

// Copies game-side movement into Bullet. Object poses are multiplied by comLocal because Bullet
// places a body at its centre of mass. Bodies go first, since the triggers they carry are placed
// from the bodies' new poses.
void PhysicsBackend::pushTransforms(float /*dt*/) {
    for (auto& b : bodies_) {
        if (!b->inWorld) continue;
        btRigidBody& body = *b->body;
        const Transform& t = b->component->transform();
        if (b->hasMoveTarget) {
            // Bullet derives the kinematic velocity from the old pose to this one.
            body.setWorldTransform(b->moveTarget * b->comLocal);
            continue;
        }
        // Unmoved since the last read (static, sleeping, or only moved by
        // the last pull): nothing to compare.
        if (t.changeCount() == b->seenChanges) continue;
        Vec3 p = t.position();
        Quat r = t.rotation();
        b->seenChanges = t.changeCount();
        if (p == b->lastPosition && r == b->lastRotation) continue;
        // Moved by game code: a teleport, velocity kept.
        btTransform world = poseOf(t) * b->comLocal;
        body.setWorldTransform(world);
        body.setInterpolationWorldTransform(world);
        body.activate(true);
        // The wheel rays run before Bullet's own box update, so the broadphase must learn the new
        // place now.
        dynamics_->updateSingleAabb(&body);
        b->lastPosition = p;
        b->lastRotation = r;
    }
    for (OwnObject& e : bodyTriggers_) {
        const ColliderRecord& c = *e.record;
        if (c.owner && c.owner->inWorld)
            c.object->setWorldTransform(c.owner->body->getWorldTransform() * c.local);
    }
    // Static colliders' transforms are watched: their lists are walked only
    // after one of them may have moved.
    const uint64_t moves = world_.watchedMoves();
    const bool staticsMoved = moves != pushedMoves_;
    pushedMoves_ = moves;
    if (staticsMoved)
        for (OwnObject& e : staticObjects_) {
            const Transform& t = *e.transform;
            if (t.changeCount() == e.seenChanges) continue;
            Vec3 p = t.position();
            Quat r = t.rotation();
            e.seenChanges = t.changeCount();
            if (p == e.lastPosition && r == e.lastRotation) continue;
            ColliderRecord& c = *e.record;
            c.object->setWorldTransform(poseOf(t) * c.shapeOffset);
            dynamics_->updateSingleAabb(c.object.get());
            e.lastPosition = p;
            e.lastRotation = r;
        }
    pushGroupedTransforms(staticsMoved);
}

// Writes simulated poses back to the transforms. A body with a move target is read even though it
// is kinematic, and the target is cleared, so it lasts for one step.
void PhysicsBackend::pullTransforms() {
    for (auto& b : bodies_) {
        if (!b->inWorld) continue;
        btRigidBody& body = *b->body;
        Transform& t = b->component->transform();
        if (b->hasMoveTarget) {
            b->hasMoveTarget = false;
        } else if (body.isStaticOrKinematicObject() || !body.isActive()) {
            continue;
        }
        // Goes from the centre of mass back to the object's origin. With comLocal at (0,-0.5,0)
        // and no rotation, an object at height 2 has its body at 1.5, and the inverse brings it
        // back to 2.
        btTransform object = body.getWorldTransform() * b->comLocalInverse;
        t.setPositionAndRotation(toVec(object.getOrigin()), toQuat(object.getRotation()));
        // The pose and count are read after the write, so the next pushTransforms does not take
        // this step's own result for a teleport.
        b->lastPosition = t.position();
        b->lastRotation = t.rotation();
        b->seenChanges = t.changeCount();
    }
}

// Joints.

void PhysicsBackend::rebuildJoint(JointRecord& j) {
    // The flag is cleared before the early returns, so a joint whose body is not in the world yet
    // stays unbuilt until another rebuild is asked for. The old constraint goes in either case.
    j.dirty = false;
    dropJoint(j);
    if (!j.live) return;
    Joint& joint = *j.component;
    RigidBody* rbA = joint.gameObject().getComponent<RigidBody>();
    BodyRecord* a = rbA ? rbA->record() : nullptr;
    if (!a || !a->inWorld) return;  // built once the body is
    RigidBody* rbB = joint.connectedBody();
    BodyRecord* b = rbB ? rbB->record() : nullptr;
    if (rbB && (!b || !b->inWorld)) return;

    const Transform& tA = rbA->transform();
    btMatrix3x3 basis = jointBasis(tA.rotation(), joint.axis(), joint.secondaryAxis());
    Vec3 anchorWorld = tA.transformPoint(joint.anchor());
    btTransform jointWorld(basis, toBt(anchorWorld));
    // Bullet wants the frames relative to its bodies, whose origin is the centre of mass, so the
    // body pose is used and not the object's transform. Both frames share one world basis, which
    // makes the pose at build time the joint's zero angle.
    btTransform frameA = a->body->getWorldTransform().inverse() * jointWorld;

    btRigidBody* other = fixedBody_.get();
    btTransform frameB;
    if (b) {
        Vec3 connected = joint.autoConfigureConnectedAnchor()
                             ? anchorWorld
                             : rbB->transform().transformPoint(joint.connectedAnchor());
        frameB = b->body->getWorldTransform().inverse() * btTransform(basis, toBt(connected));
        other = b->body.get();
    } else {
        Vec3 connected =
            joint.autoConfigureConnectedAnchor() ? anchorWorld : joint.connectedAnchor();
        frameB = btTransform(basis, toBt(connected));
    }

    j.constraint =
        std::make_unique<btGeneric6DofSpring2Constraint>(*a->body, *other, frameA, frameB, RO_XYZ);
    btGeneric6DofSpring2Constraint& c = *j.constraint;
    JointAxes axes;
    joint.describeAxes(axes);
    const float h = Time::kFixedDeltaTime;
    // Axes 0 to 2 are linear and 3 to 5 angular. Bullet reads low equal to high as locked and low
    // above high as free, hence 0, 0 and 1, -1.
    for (int i = 0; i < 6; ++i) {
        const JointAxis& ax = axes[i];
        switch (ax.motion) {
            case JointMotion::Locked:
                c.setLimit(i, 0, 0);
                break;
            case JointMotion::Limited:
                c.setLimit(i, ax.low, ax.high);
                break;
            case JointMotion::Free:
                c.setLimit(i, 1, -1);
                break;
        }
        c.setBounce(i, ax.bounce);
        if (ax.motion == JointMotion::Limited && ax.limitSpring > 0) {
            // A soft limit: the spring-damper written as error reduction and give.
            float kh = ax.limitSpring * h;
            // With h = 0.02, a spring of 1000 and a damper of 20, kh is 20, so the error reduction
            // is 20 / 40 = 0.5 and the give 1 / 40 = 0.025. The spring test above keeps the
            // divisor off zero when the damper is zero.
            c.setParam(BT_CONSTRAINT_STOP_ERP, kh / (kh + ax.limitDamper), i);
            c.setParam(BT_CONSTRAINT_STOP_CFM, 1.0f / (kh + ax.limitDamper), i);
        }
        if (ax.spring) {
            c.enableSpring(i, true);
            c.setStiffness(i, ax.stiffness);
            c.setDamping(i, ax.damping);
            c.setEquilibriumPoint(i, ax.target);
        }
    }
    c.setJointFeedback(&j.feedback);
    a->body->activate(true);
    if (b) b->body->activate(true);
    dynamics_->addConstraint(&c, !joint.enableCollision());
    j.bodyA = a;
    j.bodyB = b;
    j.anchorInA = frameA;
}

void PhysicsBackend::checkJointBreaks(float /*dt*/) {
    brokenScratch_.clear();
    for (auto& j : joints_) {
        if (!j->constraint) continue;
        Joint& joint = *j->component;
        const btRigidBody& body = *j->bodyA->body;
        btVector3 force = j->feedback.m_appliedForceBodyA;
        btVector3 anchor = body.getWorldTransform() * j->anchorInA.getOrigin();
        // Bullet reports torque about the centre of mass; subtracting lever cross force moves it
        // to the anchor. With a lever of (2,0,0), a force of (0,100,0) and a reported (0,0,200),
        // the torque at the anchor is zero.
        btVector3 torque = j->feedback.m_appliedTorqueBodyA -
                           (anchor - body.getCenterOfMassPosition()).cross(force);
        joint.reportForces(toVec(force), toVec(torque));
        if (force.length() > joint.breakForce() || torque.length() > joint.breakTorque())
            brokenScratch_.push_back(j.get());
    }
    // A second pass, so that dropping and destroying cannot disturb the walk over joints_. With
    // live off, a later rebuildJoint stops early and does not bring the joint back.
    for (JointRecord* j : brokenScratch_) {
        dropJoint(*j);
        j->live = false;
        Joint& joint = *j->component;
        joint.markBroken(vec::magnitude(joint.currentForce()));
        world_.destroy(&joint);
    }
}

}  // namespace engine::detail
