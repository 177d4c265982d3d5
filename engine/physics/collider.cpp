/*
 * Ties a collider's lifetime and field changes to the physics backend. Creation registers it and
 * removal unregisters it; in between, setters store the new value and mark the collider's record
 * dirty, then tell the backend that something needs rebuilding.
 */
#include "engine/physics/collider.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/physics/physics_backend.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace engine {

void PhysicsMaterial::reflect(Reflector& r) {
    r("friction", friction);
    r("bounciness", bounciness);
}

Collider::~Collider() = default;

void Collider::onCreated() {
    if (World* w = world()) PhysicsWorld::of(*w).backend().addCollider(*this);
}

void Collider::onRemoved() {
    if (World* w = world())
        if (auto* p = w->system<PhysicsWorld>()) p->backend().removeCollider(*this);
}

void Collider::markShapeDirty() {
    // Without a record there is nothing to flag, so the setter's stored value is all that changes.
    if (!record_) return;
    record_->dirty = true;
    if (auto* p = world()->system<PhysicsWorld>()) p->backend().markDirty();
}

void Collider::setTrigger(bool trigger) {
    // An unchanged flag costs no rebuild; setMaterial has no such check and marks the shape dirty
    // on every call.
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    markShapeDirty();
}

void Collider::setMaterial(const PhysicsMaterial& m) {
    material_ = m;
    markShapeDirty();
}

RigidBody* Collider::attachedRigidBody() const {
    return gameObject().getComponentInParent<RigidBody>();
}

void Collider::reflectCollider(Reflector& r) {
    r("isTrigger", isTrigger_);
    r("material", material_);
    if (r.loading()) markShapeDirty();
}

}  // namespace engine
