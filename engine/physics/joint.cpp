/*
 * Keeps a joint's settings and passes their changes to the physics backend. Setters that change
 * how the constraint is built store the value and mark the record dirty; the backend rebuilds it
 * later. Creation and removal register and drop the record, and markBroken() tells listeners about
 * a break.
 */
#include "engine/physics/joint.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/physics/physics_backend.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace engine {

Joint::~Joint() = default;

void Joint::onCreated() {
    if (World* w = world()) PhysicsWorld::of(*w).backend().addJoint(*this);
}

void Joint::onRemoved() {
    if (World* w = world())
        if (auto* p = w->system<PhysicsWorld>()) p->backend().removeJoint(*this);
}

void Joint::markDirty() {
    // Without a record nothing has been built yet, so the stored value simply waits to be read.
    if (!record_) return;
    record_->dirty = true;
    if (auto* p = world()->system<PhysicsWorld>()) p->backend().markDirty();
}

void Joint::setConnectedBody(RigidBody* body) {
    connectedBody_.reset(body);
    markDirty();
}
void Joint::setAnchor(const Vec3& a) {
    anchor_ = a;
    markDirty();
}
void Joint::setConnectedAnchor(const Vec3& a) {
    connectedAnchor_ = a;
    markDirty();
}
void Joint::setAutoConfigureConnectedAnchor(bool on) {
    autoConnectedAnchor_ = on;
    markDirty();
}
void Joint::setAxis(const Vec3& a) {
    axis_ = a;
    markDirty();
}
void Joint::setSecondaryAxis(const Vec3& a) {
    secondaryAxis_ = a;
    markDirty();
}
void Joint::setEnableCollision(bool on) {
    enableCollision_ = on;
    markDirty();
}

void Joint::reportForces(const Vec3& force, const Vec3& torque) {
    currentForce_ = force;
    currentTorque_ = torque;
}

void Joint::markBroken(float force) {
    if (broken_) return;
    // Set before anyone is told, so a listener that calls back in returns at once.
    broken_ = true;
    jointBroken.invoke(force);
    const auto& comps = gameObject().components();
    // Listeners may change the component list. The starting count leaves out components they add,
    // the live size guards against removals, and indexing survives a reallocation.
    const size_t n = comps.size();
    for (size_t i = 0; i < n && i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (!c->isActiveAndEnabled()) continue;
        if (auto* l = dynamic_cast<JointBreakListener*>(c)) l->onJointBroken(*this, force);
    }
}

void Joint::reflectJoint(Reflector& r) {
    r("connectedBody", connectedBody_);
    r("anchor", anchor_);
    r("connectedAnchor", connectedAnchor_);
    r("autoConfigureConnectedAnchor", autoConnectedAnchor_);
    r("axis", axis_);
    r("secondaryAxis", secondaryAxis_);
    r("breakForce", breakForce_);
    r("breakTorque", breakTorque_);
    r("enableCollision", enableCollision_);
    if (r.loading()) markDirty();
}

}  // namespace engine
