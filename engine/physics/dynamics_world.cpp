#include "engine/physics/dynamics_world.h"

#include <algorithm>
#include <bit>

namespace engine::detail {

namespace {

/// Scales a velocity where it lies, as btRigidBody::applyDamping does:
/// its setters would also count a change.
void scaleInPlace(const btVector3& velocity, btScalar factor) {
    auto& v = const_cast<btVector3&>(velocity);
    v.setX(v.x() * factor);
    v.setY(v.y() * factor);
    v.setZ(v.z() * factor);
}

}  // namespace

void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    const int n = m_nonStaticRigidBodies.size();
    if (damping_.size() < static_cast<size_t>(n)) damping_.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        btRigidBody& body = *m_nonStaticRigidBodies[i];
        if (body.isStaticOrKinematicObject()) continue;
        // Velocities change in the solver, not here.
        damp(i, body, timeStep);
        body.predictIntegratedTransform(timeStep, body.getInterpolationWorldTransform());
    }
}

void DynamicsWorld::damp(int index, btRigidBody& body, btScalar timeStep) {
    // Bullet's damping is v·(1 − d)^h. Its extra low-speed damping is never
    // switched on here (it is set only when a body is made, and ours are
    // made without it), so the two factors are the whole of it.
    Damping& d = damping_[static_cast<size_t>(index)];
    const uint32_t linearBits = std::bit_cast<uint32_t>(body.getLinearDamping());
    const uint32_t angularBits = std::bit_cast<uint32_t>(body.getAngularDamping());
    const uint32_t stepBits = std::bit_cast<uint32_t>(timeStep);
    if (!d.kept || d.linearBits != linearBits || d.angularBits != angularBits ||
        d.stepBits != stepBits) {
        d.kept = true;
        d.linearBits = linearBits;
        d.angularBits = angularBits;
        d.stepBits = stepBits;
        d.linearFactor = btPow(btScalar(1) - body.getLinearDamping(), timeStep);
        d.angularFactor = btPow(btScalar(1) - body.getAngularDamping(), timeStep);
    }
    scaleInPlace(body.getLinearVelocity(), d.linearFactor);
    scaleInPlace(body.getAngularVelocity(), d.angularFactor);
}

void DynamicsWorld::createPredictiveContacts(btScalar timeStep) {
    releasePredictiveContacts();
    const bool swept = getDispatchInfo().m_useContinuous;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        // Bullet's own pass for this one body, in the same order as its loop.
        if (swept && body->getCcdSquareMotionThreshold() != 0)
            createPredictiveContactsInternal(&m_nonStaticRigidBodies[i], 1, timeStep);
        else
            body->setHitFraction(1.f);
    }
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
    for (btRigidBody* body : rigidBodies_)
        if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
            body->saveKinematicState(timeStep);
}

void DynamicsWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
    // addRigidBody comes through here too.
    btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
    if (btRigidBody* body = btRigidBody::upcast(object)) rigidBodies_.push_back(body);
}

void DynamicsWorld::removeCollisionObject(btCollisionObject* object) {
    // Bullet's hands a rigid body on to removeRigidBody.
    if (btRigidBody::upcast(object)) {
        removeRigidBody(btRigidBody::upcast(object));
        return;
    }
    btDiscreteDynamicsWorld::removeCollisionObject(object);
}

void DynamicsWorld::removeRigidBody(btRigidBody* body) {
    auto at = std::find(rigidBodies_.begin(), rigidBodies_.end(), body);
    if (at != rigidBodies_.end()) rigidBodies_.erase(at);
    btDiscreteDynamicsWorld::removeRigidBody(body);
}

}  // namespace engine::detail
