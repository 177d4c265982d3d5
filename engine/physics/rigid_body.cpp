/*
 * Keeps a body's settings and hands them, with forces and velocities, to its Bullet body. Setters
 * for mass, drag, gravity, kinematic state and centre of mass store the value and mark the record
 * dirty, so the backend can apply it later; velocities, forces and sleep act on the Bullet body at
 * once. Reads of motion ask Bullet when a body exists and otherwise fall back on stored values.
 * onCreated registers the component with the world's physics and onRemoved takes it out.
 */
#include "engine/physics/rigid_body.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/physics/physics_backend.h"
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <span>

namespace engine {

namespace {
constexpr EnumEntry<Interpolation> kInterpolationNames[] = {
    {Interpolation::None, "None"},
    {Interpolation::Interpolate, "Interpolate"},
    {Interpolation::Extrapolate, "Extrapolate"},
};
}  // namespace

inline auto enumEntries(Interpolation) {
    return std::span(kInterpolationNames);
}

RigidBody::~RigidBody() = default;

void RigidBody::onCreated() {
    if (World* w = world()) PhysicsWorld::of(*w).backend().addBody(*this);
}

void RigidBody::onRemoved() {
    // Uses system() and not of(), so removal does not create a physics world that was not there.
    if (World* w = world())
        if (auto* p = w->system<PhysicsWorld>()) p->backend().removeBody(*this);
}

void RigidBody::markDirty() {
    if (!record_) return;
    record_->dirty = true;
    if (auto* p = world()->system<PhysicsWorld>()) p->backend().markDirty();
}

namespace {
// Returns null while there is no record, backend or Bullet body, so callers test it before use.
btRigidBody* bulletOf(const RigidBody& rb) {
    // A record lives only as long as the backend that made it.
    detail::BodyRecord* r = rb.record();
    return r && r->backend ? r->backend->bulletBody(*r) : nullptr;
}
}  // namespace

void RigidBody::setMass(float kg) {
    // The floor keeps the mass above zero, which Bullet would take for an immovable body.
    mass_ = std::max(kg, 1e-4f);
    markDirty();
}
void RigidBody::setDrag(float perSecond) {
    drag_ = std::max(perSecond, 0.0f);
    markDirty();
}
void RigidBody::setAngularDrag(float perSecond) {
    angularDrag_ = std::max(perSecond, 0.0f);
    markDirty();
}
void RigidBody::setUseGravity(bool on) {
    useGravity_ = on;
    markDirty();
}
void RigidBody::setKinematic(bool kinematic) {
    if (kinematic == isKinematic_) return;
    isKinematic_ = kinematic;
    markDirty();
}

Vec3 RigidBody::centerOfMass() const {
    if (customCenterOfMass_ || !record_ || !bulletOf(*this)) return centerOfMass_;
    // comLocal has the object's scale already applied, so dividing gives the object's own units: 1
    // m on an object scaled by 2 is 0.5.
    return detail::toVec(record_->comLocal.getOrigin()) / transform().lossyScale();
}
void RigidBody::setCenterOfMass(const Vec3& local) {
    customCenterOfMass_ = true;
    centerOfMass_ = local;
    markDirty();
}
void RigidBody::resetCenterOfMass() {
    customCenterOfMass_ = false;
    markDirty();
}
Vec3 RigidBody::worldCenterOfMass() const {
    if (btRigidBody* b = bulletOf(*this)) return detail::toVec(b->getCenterOfMassPosition());
    return transform().transformPoint(centerOfMass_);
}
Vec3 RigidBody::inertiaTensor() const {
    btRigidBody* b = bulletOf(*this);
    if (!b) return Vec3(0, 0, 0);
    btVector3 inv = b->getInvInertiaDiagLocal();
    // Bullet stores the inverse, with 0 for an axis that cannot turn; that comes back as 0 and not
    // as a division by zero.
    auto invert = [](float x) { return x > 0 ? 1.0f / x : 0.0f; };
    return Vec3(invert(inv.x()), invert(inv.y()), invert(inv.z()));
}

Vec3 RigidBody::velocity() const {
    if (btRigidBody* b = bulletOf(*this)) return detail::toVec(b->getLinearVelocity());
    return velocity_;
}
void RigidBody::setVelocity(const Vec3& v) {
    // Stored as well as passed on, so the value is there to read while no Bullet body exists.
    velocity_ = v;
    if (btRigidBody* b = bulletOf(*this)) {
        b->setLinearVelocity(detail::toBt(v));
        b->activate(true);
    }
}
Vec3 RigidBody::angularVelocity() const {
    if (btRigidBody* b = bulletOf(*this)) return detail::toVec(b->getAngularVelocity());
    return angularVelocity_;
}
void RigidBody::setAngularVelocity(const Vec3& w) {
    angularVelocity_ = w;
    if (btRigidBody* b = bulletOf(*this)) {
        b->setAngularVelocity(detail::toBt(w));
        b->activate(true);
    }
}
Vec3 RigidBody::velocityAtPoint(const Vec3& worldPoint) const {
    btRigidBody* b = bulletOf(*this);
    // Velocity plus spin cross lever, taken about the transform's position here and about the
    // centre of mass below. With velocity (1,0,0), spin (0,2,0) and a lever of (0,0,3) the point
    // moves at (7,0,0).
    if (!b) return velocity_ + glm::cross(angularVelocity_, worldPoint - transform().position());
    return detail::toVec(
        b->getVelocityInLocalPoint(detail::toBt(worldPoint) - b->getCenterOfMassPosition()));
}

void RigidBody::applyForce(const Vec3& force, const Vec3* worldPoint, ForceMode mode) {
    btRigidBody* b = bulletOf(*this);
    if (!b || isKinematic_) return;
    btVector3 f = detail::toBt(force);
    // Bullet takes newtons, so accelerations are multiplied by the mass: 2 m/s² on 1000 kg becomes
    // 2000 N. An inverse mass of 0 gives m = 0.
    const float m = b->getInvMass() > 0 ? 1.0f / b->getInvMass() : 0.0f;
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) f *= m;
    btVector3 rel =
        worldPoint ? detail::toBt(*worldPoint) - b->getCenterOfMassPosition() : btVector3(0, 0, 0);
    // Forces are gathered until Bullet's next step; impulses change the velocity now.
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        b->applyForce(f, rel);
    else
        b->applyImpulse(f, rel);
    b->activate(true);
}

void RigidBody::addForce(const Vec3& force, ForceMode mode) {
    applyForce(force, nullptr, mode);
}
void RigidBody::addRelativeForce(const Vec3& localForce, ForceMode mode) {
    applyForce(transform().rotation() * localForce, nullptr, mode);
}
void RigidBody::addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    applyForce(force, &worldPoint, mode);
}

void RigidBody::addTorque(const Vec3& torque, ForceMode mode) {
    btRigidBody* b = bulletOf(*this);
    if (!b || isKinematic_) return;
    btVector3 t = detail::toBt(torque);
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
        // Scale by the inertia so the change in spin is the one asked for.
        t = b->getInvInertiaTensorWorld().inverse() * t;
    }
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        b->applyTorque(t);
    else
        b->applyTorqueImpulse(t);
    b->activate(true);
}
void RigidBody::addRelativeTorque(const Vec3& localTorque, ForceMode mode) {
    addTorque(transform().rotation() * localTorque, mode);
}

// A kinematic body gets a target that pushTransforms applies in the next step; for others the
// transform is set, which that step treats as a teleport. With no target pending the rotation
// comes from the transform, while a pending one keeps what moveRotation set, so both calls before
// a step combine.
void RigidBody::movePosition(const Vec3& position) {
    if (!record_) return;
    btTransform& target = record_->moveTarget;
    if (!record_->hasMoveTarget)
        target = btTransform(detail::toBt(transform().rotation()), detail::toBt(position));
    target.setOrigin(detail::toBt(position));
    record_->hasMoveTarget = isKinematic_;
    if (!isKinematic_) transform().setPosition(position);
}
void RigidBody::moveRotation(const Quat& rotation) {
    if (!record_) return;
    btTransform& target = record_->moveTarget;
    if (!record_->hasMoveTarget)
        target = btTransform(detail::toBt(rotation), detail::toBt(transform().position()));
    target.setRotation(detail::toBt(rotation));
    record_->hasMoveTarget = isKinematic_;
    if (!isKinematic_) transform().setRotation(rotation);
}

bool RigidBody::isSleeping() const {
    btRigidBody* b = bulletOf(*this);
    return b && b->getActivationState() == ISLAND_SLEEPING;
}
void RigidBody::sleep() {
    btRigidBody* b = bulletOf(*this);
    // Bullet ignores setActivationState for such a body, so going on would stop it without putting
    // it to sleep.
    if (!b || b->getActivationState() == DISABLE_DEACTIVATION) return;
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setActivationState(ISLAND_SLEEPING);
}
void RigidBody::wakeUp() {
    if (btRigidBody* b = bulletOf(*this)) b->activate(true);
}

void RigidBody::reflect(Reflector& r) {
    // kg and 1/s; outside these the solver's sums lose their meaning.
    r("mass", mass_, 1e-3f, 1e7f);
    r("drag", drag_, 0.0f, 1e4f);
    r("angularDrag", angularDrag_, 0.0f, 1e4f);
    r("useGravity", useGravity_);
    r("isKinematic", isKinematic_);
    r("interpolation", interpolation_);
    r("customCenterOfMass", customCenterOfMass_);
    r("centerOfMass", centerOfMass_);
    // Loading writes the fields directly, past the setters, so the mass floor and the dirty mark
    // are made up for here.
    if (r.loading()) {
        mass_ = std::max(mass_, 1e-4f);
        markDirty();
    }
}

}  // namespace engine
