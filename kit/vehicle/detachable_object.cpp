/*
 * Takes a panel from fixed to loose to detached. onFirstFrame gathers the parts, colliders, car
 * body and controllers that the later steps use. SetDamageForce wears the panel down until
 * SetAsLoose gives it a body and, if there is a car body and a candidate joint, a hinge. From then
 * on onFrame and onJointBroken watch the hinge and call Detach, while contacts of the hanging
 * panel are passed to the car's controllers. The loose and detached flags are never cleared again.
 */
#include "kit/vehicle/detachable_object.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigid_body.h"
#include "kit/vehicle/damageable_object.h"
#include "kit/vehicle/vehicle_controller.h"
#include "kit/vehicle/vehicle_damage_controller.h"

#include <limits>

namespace Torvek {

namespace {

// A hinge dragged further than this from where it was made lets go, m².
constexpr float kMaxHingeDrift2 = 0.5f * 0.5f;

}  // namespace

void PartJoint::reflect(engine::Reflector& r) {
    r("hingeAnchor", hingeAnchor)("hingeAxis", hingeAxis)("useLimits", useLimits);
    r("minLimit", minLimit)("maxLimit", maxLimit)("bounciness", bounciness);
    r("useSpring", useSpring)("springTargetPosition", springTargetPosition);
    r("springForce", springForce)("springDamper", springDamper);
}

void DetachableObject::onFirstFrame() {
    // SetAsLoose may have run this already; a second run would list parts and colliders twice and
    // refill looseHealth_.
    if (started_) return;
    started_ = true;
    tr_.reset(&transform());
    std::vector<DamageableObject*> parts;
    gameObject().getComponentsInChildren(parts);
    for (DamageableObject* p : parts) destroyableChilds_.emplace_back(p);
    std::vector<engine::Collider*> colliders;
    gameObject().getComponentsInChildren(colliders);
    for (engine::Collider* c : colliders) colliders_.emplace_back(c);
    // The topmost body above the panel is the car's.
    for (engine::Transform* t = transform().parent(); t; t = t->parent())
        if (auto* rb = t->gameObject().getComponent<engine::RigidBody>()) parentBody_.reset(rb);
    if (engine::Transform* p = transform().parent())
        if (auto* c = p->gameObject().getComponentInParent<VehicleDamageController>()) {
            vehicleDamageController_.reset(c);
            vehicle_.reset(c->gameObject().getComponent<VehicleController>());
        }
    initialPos_ = transform().localPosition();
    looseHealth_ = LooseForce;
    // Comes last because SetAsLoose needs the colliders and car body found above. started_ is
    // already set, so it does not call back into this method.
    if (LooseForce == 0) SetAsLoose();
}

// With UseLoseHealth hits add up: at LooseForce 1, two hits of 0.6 leave 0.4, then -0.2, and free
// the panel. Without it neither does, as each is below 1. A negative LooseForce makes a panel that
// hits cannot loosen.
void DetachableObject::SetDamageForce(float force) {
    if (isLoose_ || LooseForce <= 0) return;
    if (UseLoseHealth) {
        looseHealth_ -= force;
        if (looseHealth_ <= 0) SetAsLoose();
    } else if (force >= LooseForce) {
        SetAsLoose();
    }
}

void DetachableObject::SetAsLoose() {
    if (isLoose_) return;
    if (!started_) onFirstFrame();
    // onFirstFrame frees the panel itself when LooseForce is 0; without this second look a second
    // body would be added.
    if (isLoose_) return;
    isLoose_ = true;
    auto* rb = gameObject().addComponent<engine::RigidBody>();
    rb->setMass(Mass);
    rb->setDrag(Drag);
    rb->setAngularDrag(AngularDrag);
    rb_.reset(rb);
    for (auto& c : colliders_)
        if (c) c->setEnabled(true);

    engine::RigidBody* parent = parentBody_.get();
    // With no car body there is nothing to hang on. The panel leaves its parent here, and the next
    // onFrame finds no hinge and finishes the detaching.
    if (!parent) {
        transform().setParent(nullptr, true);
        return;
    }
    rb->setInterpolation(parent->interpolation());
    parent->setMass(parent->mass() - Mass);
    // The car's velocity at the panel's place includes its spin, so the panel starts out moving
    // with the car instead of jerking at the hinge.
    rb->setVelocity(parent->velocityAtPoint(transform().position()));
    rb->setAngularVelocity(parent->angularVelocity());
    if (Joints.empty()) return;

    engine::Random& random = engine::Random::global();
    const PartJoint& j = Joints[size_t(random.range(0, int(Joints.size())))];
    hingeAnchor_ = j.hingeAnchor;
    auto* hinge = gameObject().addComponent<engine::HingeJoint>();
    hinge->setConnectedBody(parent);
    hinge->setAutoConfigureConnectedAnchor(false);
    hinge->setAnchor(j.hingeAnchor);
    hinge->setAxis(j.hingeAxis);
    // The anchor's place on the car body: for a panel straight under the
    // car's root this is hingeAnchor + InitialPos; nested panels need the
    // full transform.
    const engine::Vec3 world = transform().transformPoint(j.hingeAnchor);
    hinge->setConnectedAnchor(parent->transform().inverseTransformPoint(world));
    hinge->setEnableCollision(false);
    hinge->useLimits = j.useLimits;
    hinge->limits.min = j.minLimit;
    hinge->limits.max = j.maxLimit;
    hinge->limits.bounciness = j.bounciness;
    hinge->useSpring = j.useSpring;
    hinge->spring.spring = j.springForce;
    hinge->spring.damper = j.springDamper;
    hinge->spring.targetPosition = j.springTargetPosition;
    hinge->setBreakForce(BreakForce);
    // No torque reaches infinity, so BreakForce alone decides when the hinge breaks.
    hinge->setBreakTorque(std::numeric_limits<float>::infinity());
    hinge->apply();
    hinge_.reset(hinge);
    // Kept in the parent's space, so it travels with the car and onFrame measures the panel's
    // drift, not the car's motion.
    if (engine::Transform* p = transform().parent())
        onStartJointPos_ = p->inverseTransformPoint(world);
}

void DetachableObject::onFrame() {
    if (!isLoose_ || isDetached_) return;
    if (!childsIsDestroyed_) {
        // Done before the hinge checks, so the parts also die on a panel that detaches further
        // down in this same call.
        for (auto& part : destroyableChilds_)
            if (part) part->Kill();
        childsIsDestroyed_ = true;
    }
    engine::HingeJoint* hinge = hinge_.get();
    if (!hinge || hinge->broken()) {
        Detach();
        return;
    }
    if (engine::Transform* p = transform().parent()) {
        const engine::Vec3 now = transform().transformPoint(hingeAnchor_);
        const engine::Vec3 start = p->transformPoint(onStartJointPos_);
        // Compares squares, sparing the root: 0.3 m along two axes gives 0.18 and holds, 0.4 m
        // along two gives 0.32 and lets go.
        if (glm::dot(now - start, now - start) > kMaxHingeDrift2) Detach();
    }
}

void DetachableObject::onJointBroken(engine::Joint& joint, float) {
    // onFrame may have noticed the broken hinge first, so a panel already detached is left alone.
    if (&joint == hinge_.get() && isLoose_ && !isDetached_) Detach();
}

void DetachableObject::Detach() {
    setEnabled(false);
    isDetached_ = true;
    if (SetNewLayerAfterDetach) gameObject().setLayer(LayerAfterDetach);
    transform().setParent(nullptr, true);
}

void DetachableObject::onContactBegan(const engine::Collision& collision) {
    // A fixed panel reports nothing from here, and a detached one no longer affects the car.
    if (!isLoose_ || isDetached_) return;
    if (VehicleDamageController* c = vehicleDamageController_.get())
        c->HandleCollision(collision, false);
    if (VehicleController* v = vehicle_.get()) v->onContactBegan(collision);
}

void DetachableObject::reflect(engine::Reflector& r) {
    r("Mass", Mass);
    r("Drag", Drag);
    r("AngularDrag", AngularDrag);
    r("LooseForce", LooseForce);
    r("BreakForce", BreakForce);
    r("Joints", Joints);
    r("DamageCheckPoints", DamageCheckPoints);
    r("UseLoseHealth", UseLoseHealth);
    r("SetNewLayerAfterDetach", SetNewLayerAfterDetach);
    r("LayerAfterDetach", LayerAfterDetach);
}

}  // namespace Torvek
