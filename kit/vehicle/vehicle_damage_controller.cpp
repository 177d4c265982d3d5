/*
 * Collision callbacks feed HandleCollision, which turns one contact report into a few damage
 * records, passes each to SetDamage and closes the batch with FinalizeDamage. SetDamage acts on
 * vertices, movable parts and panels straight away but only collects damage for the damageable
 * parts, so code that calls it directly has to call FinalizeDamage afterwards. Initialize fills
 * the lists that SetDamage walks and runs at the first frame, hit or record, whichever comes
 * first.
 */
#include "kit/vehicle/vehicle_damage_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_asset.h"
#include "engine/render/mesh_renderer.h"
#include "kit/core/action_extentions.h"
#include "kit/vehicle/detachable_object.h"
#include "kit/vehicle/moveable_do.h"

#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>

namespace Torvek {

namespace {

// Impulses arrive in N·s; the damage works on a thousandth of them.
constexpr float kImpulseScale = 0.001f;
// Below this a vector counts as no direction.
constexpr float kMinDirection = 1e-5f;
// q for a hit straight at the centre along the surface normal is 0.6;
// records at or below this share deal nothing.
constexpr float kSquarenessScale = 0.3f;
// Even with the force aimed straight at the centre, k must exceed 0.02 / 0.6, about 0.033, for a
// record to count.
constexpr float kMinSquareness = 0.02f;
// Lighter bodies than this share of the car's mass count by the root of it.
constexpr float kLightBodyRatio = 0.1f;
// Power steps for a contact patch's main axis.
constexpr int kAxisSteps = 12;
// Part moves and dents are a hundredth of the capped force per unit of q.
constexpr float kMoveScale = 0.01f;

// Shortens without turning. The len > 0 test keeps a zero vector from being divided by its own
// length if the cap is negative.
engine::Vec3 capped(const engine::Vec3& v, float maxLength) {
    const float len = glm::length(v);
    return len > maxLength && len > 0 ? v * (maxLength / len) : v;
}

// Returns zero instead of dividing by a tiny length, so later dot products come out 0 rather than
// NaN.
engine::Vec3 directionOf(const engine::Vec3& v) {
    const float len = glm::length(v);
    return len > kMinDirection ? v / len : engine::Vec3(0);
}

// The physics reports a face touching a face as the corners of the touching
// patch, so "the first N contacts" would be N arbitrary corners. With more
// contacts than records, the contacts are sorted along the patch's longest
// spread and cut into N runs; each record takes its run's mean point and
// normal, so a square hit on a wall dents the middle as well as the ends.
int spreadContacts(const engine::Collision& c, int n,
                   std::array<engine::ContactPoint, engine::Collision::kMaxContacts>& out) {
    // Only as many entries of out as the returned count are written; later ones keep an earlier
    // collision's data. With n = 0 the result is 0 records.
    const int count = std::min(c.contactCount, engine::Collision::kMaxContacts);
    if (count <= n) {
        for (int i = 0; i < count; ++i) out[size_t(i)] = c.contacts[size_t(i)];
        return count;
    }
    int a = 0, b = 0;
    float far2 = -1;
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j) {
            const engine::Vec3 d = c.contacts[size_t(j)].point - c.contacts[size_t(i)].point;
            if (glm::dot(d, d) > far2) {
                far2 = glm::dot(d, d);
                a = i;
                b = j;
            }
        }
    // The patch's longest spread: its points' main axis, found by a few
    // power steps from the farthest pair's direction.
    engine::Vec3 mean(0);
    for (int i = 0; i < count; ++i) mean += c.contacts[size_t(i)].point;
    mean /= float(count);
    glm::mat3 cov(0.0f);
    for (int i = 0; i < count; ++i) {
        const engine::Vec3 d = c.contacts[size_t(i)].point - mean;
        cov += glm::outerProduct(d, d);
    }
    // Each multiplication by the covariance stretches the axis most along the widest spread. For
    // the corners of a 2 by 1 m patch the spreads are 4 and 1, so starting from the diagonal the
    // sideways share shrinks fourfold per step. Contacts that nearly coincide give a tiny product,
    // and the last axis is kept.
    engine::Vec3 axis = c.contacts[size_t(b)].point - c.contacts[size_t(a)].point;
    for (int k = 0; k < kAxisSteps; ++k) {
        const engine::Vec3 next = cov * axis;
        const float len = glm::length(next);
        if (len < kMinDirection) break;
        axis = next / len;
    }
    std::array<int, engine::Collision::kMaxContacts> order{};
    std::array<float, engine::Collision::kMaxContacts> along{};
    for (int i = 0; i < count; ++i) {
        along[size_t(i)] = glm::dot(c.contacts[size_t(i)].point, axis);
        order[size_t(i)] = i;
    }
    std::sort(order.begin(), order.begin() + count,
              [&](int x, int y) { return along[size_t(x)] < along[size_t(y)]; });
    // Here count exceeds n, so the rounded bounds always differ and no run is empty. Five contacts
    // in two runs split at lround(2.5) = 3, giving runs of 3 and 2; the four corners of the 2 by 1
    // m patch give the midpoints of its two short edges.
    for (int k = 0; k < n; ++k) {
        const int from = int(std::lround(float(k) * float(count) / float(n)));
        const int to = int(std::lround(float(k + 1) * float(count) / float(n)));
        engine::Vec3 point(0), normal(0);
        for (int i = from; i < to; ++i) {
            point += c.contacts[size_t(order[size_t(i)])].point;
            normal += c.contacts[size_t(order[size_t(i)])].normal;
        }
        const float m = float(std::max(to - from, 1));
        out[size_t(k)].point = point / m;
        out[size_t(k)].normal = directionOf(normal);
    }
    return n;
}

}  // namespace

// The type is qualified because the member of the same name hides the class inside this struct.
DamageableObjectData::DamageableObjectData(Torvek::DamageableObject* part) {
    DamageableObject.reset(part);
}

// The collected value is cleared even when the part is gone, so the next collision's maximum
// starts from zero and nothing is dealt twice.
void DamageableObjectData::ApplyDamage() {
    if (damage_ > 0)
        if (Torvek::DamageableObject* part = DamageableObject.get()) part->SetDamage(damage_);
    damage_ = 0;
}

VehicleDamageController::VehicleDamageController() = default;
// Defined here, where MeshAsset is a complete type: the unique_ptr list of own meshes needs that
// to delete its entries.
VehicleDamageController::~VehicleDamageController() = default;

// Before Initialize has set tr_, this returns the local centre untransformed.
engine::Vec3 VehicleDamageController::CenterPoint() const {
    const engine::Transform* t = tr_.get();
    return t ? t->transformPoint(localCenterPoint_) : localCenterPoint_;
}

void VehicleDamageController::onFirstFrame() {
    Initialize();
}

void VehicleDamageController::Initialize() {
    if (initialized_) return;
    // Set before the work so that a repeated call does nothing; a second pass would list every
    // part twice and copy meshes that are already this car's copies.
    initialized_ = true;
    tr_.reset(&transform());
    rb_.reset(gameObject().getComponent<engine::RigidBody>());
    FindDamageableMeshes();

    std::vector<DetachableObject*> panels;
    gameObject().getComponentsInChildren(panels);
    for (DetachableObject* p : panels) detachableObjects_.emplace_back(p);

    std::vector<MoveableDO*> moveable;
    gameObject().getComponentsInChildren(moveable, true);
    for (MoveableDO* m : moveable) moveObjects_.emplace_back(m);

    std::vector<Torvek::DamageableObject*> parts;
    gameObject().getComponentsInChildren(parts);
    damageableObjects_.reserve(parts.size());
    for (Torvek::DamageableObject* p : parts) damageableObjects_.emplace_back(p);
}

// The renderers draw meshes owned by this component, so they get their shared ones back before
// those copies are destroyed with it.
void VehicleDamageController::onRemoved() {
    RestoreSharedMeshes();
}

void VehicleDamageController::onContactBegan(const engine::Collision& collision) {
    HandleCollision(collision, false);
}

void VehicleDamageController::onContactOngoing(const engine::Collision& collision) {
    HandleCollision(collision, true);
}

void VehicleDamageController::HandleCollision(const engine::Collision& collision, bool stay) {
    engine::World* w = world();
    const float now = w ? float(w->time().time) : 0.0f;
    // Tested before any other work. Only a collision that reaches the end of this function
    // restarts the interval, so one too weak to count does not shield the car from a harder one
    // right after it.
    if (now - lastHitTime_ < MinTimeBetweenCollisions) return;
    if (!initialized_) Initialize();

    const int count = spreadContacts(
        collision, std::clamp(MaxContactPoints, 0, engine::Collision::kMaxContacts), contacts_);
    const float impulse =
        std::clamp(glm::length(collision.impulse) * kImpulseScale, 0.0f, MaxImpulseMagnitude);
    // Our contact record gives this body's velocity minus the other's; the
    // damage wants the other's motion into this body.
    const engine::Vec3 v = -collision.relativeVelocity;
    const float speed = glm::length(v);

    float massFactor = 1;
    const engine::RigidBody* other = collision.rigidBody;
    const engine::RigidBody* own = rb_.get();
    // A fixed or kinematic obstacle keeps the full factor of 1. For a 1500 kg car, a 60 kg body
    // has r = 0.04 and a factor of 0.2, while a 300 kg body has r = 0.2 and counts in full.
    if (other && !other->isKinematic() && own && own->mass() > 0) {
        const float r = std::clamp(other->mass() / own->mass(), 0.0f, 1.0f);
        massFactor = r <= kLightBodyRatio ? std::sqrt(r) : 1.0f;
    }

    // A new contact is judged by speed alone; a continuing one may also count through its impulse,
    // so a slow but heavy press still does damage. With DamageFactor 1, a strength of 1 or less is
    // dropped.
    const float strength = std::max(speed, stay ? impulse : 0.0f);
    if (strength * DamageFactor <= 1) return;

    engine::Vec3 fb(0), nb(0);
    // Force and normal share the impulse's direction here, which makes k equal 1 in SetDamage; q
    // then depends only on how the push is aimed at the centre.
    if (stay && impulse > speed) {
        fb = capped(collision.impulse * kImpulseScale, MaxImpulseMagnitude);
        nb = directionOf(collision.impulse);
    }
    const engine::Vec3 centre = CenterPoint();
    for (int i = 0; i < count; ++i) {
        const engine::ContactPoint& c = contacts_[size_t(i)];
        DamageData record;
        record.DamagePoint = c.point;
        record.MassFactor = massFactor;
        if (!stay) {
            record.DamageForce = v;
            record.SurfaceNormal = c.normal;
        } else {
            if (speed > impulse) {
                fb = v;
                nb = c.normal;
            }
            // The force always points into the body.
            const bool outward = glm::dot(fb, c.point - centre) > 0;
            record.DamageForce = outward ? -fb : fb;
            record.SurfaceNormal = outward ? -nb : nb;
        }
        SetDamage(record);
        if (EnableLogAndGizmo) {
            lastContacts_[size_t(lastContactIndex_)] = {c.point, c.normal};
            lastContactIndex_ = (lastContactIndex_ + 1) % int(lastContacts_.size());
        }
    }
    if (EnableLogAndGizmo) {
        if (impulse > speed)
            engine::Log::info("impuls {0}", impulse);
        else
            engine::Log::info("relativeVelocity {0}", speed);
    }
    FinalizeDamage();
    lastHitTime_ = now;
}

// Applies one record in world space. Callers need not cap the force or normalise it, but
// SurfaceNormal is used as given and should have unit length for k to be a cosine.
void VehicleDamageController::SetDamage(const DamageData& data) {
    if (!initialized_) Initialize();
    const engine::Vec3 force = capped(data.DamageForce, MaxCollisionMagnitude);
    const float magnitude = glm::length(force);
    const engine::Vec3 u = magnitude > kMinDirection ? force / magnitude : engine::Vec3(0);
    // A force running against the normal clamps to 0, and the record is then dropped.
    const float k = std::clamp(glm::dot(data.SurfaceNormal, u), 0.0f, 1.0f);
    const engine::Vec3 c = directionOf(CenterPoint() - data.DamagePoint);
    // Example: k = 0.8 and a force 60 degrees off the line to the centre (dot 0.5) give q = 0.8 *
    // 1.5 * 0.3 = 0.36.
    const float q = k * (glm::dot(u, c) + 1) * kSquarenessScale;
    // Written as a negated comparison so that a NaN also returns. A zero MaxCollisionMagnitude
    // ends here too, before the division below, because the capped force is then zero.
    if (!(q > kMinSquareness)) return;

    const float amount = magnitude * DamageFactor * data.MassFactor;
    // With the default settings a 25 m/s hit at full mass factor gives amount 25 and a radius of
    // 1.5 m. The mass factor shrinks the radius and the damage amounts, but not the force handed
    // on to the dents and part moves.
    const float radius = MaxDeformRadiusInMaxMag * amount / MaxCollisionMagnitude;
    const float radius2 = radius * radius;
    if (!(radius2 > 0)) return;

    DeformMeshes(data.DamagePoint, radius, force, q);

    for (DamageableObjectData& d : damageableObjects_) {
        Torvek::DamageableObject* part = d.DamageableObject.get();
        if (!part || part->IsDead()) continue;
        const engine::Vec3 at = part->transform().transformPoint(part->LocalCenterPoint());
        const float d2 = glm::dot(at - data.DamagePoint, at - data.DamagePoint);
        // The curve takes the squared ratio, so no root is needed. Halfway out it gets 0.25 and by
        // default returns 0.75; with q = 0.36 and amount 25 the part is offered 6.75.
        if (d2 < radius2) d.TrySetMaxDamage(q * amount * DamageDistanceCurve(d2 / radius2));
    }

    for (const auto& ref : moveObjects_) {
        MoveableDO* part = ref.get();
        if (!part || part->IsDead()) continue;
        const engine::Vec3 at = part->transform().transformPoint(part->LocalCenterPoint());
        const float d2 = glm::dot(at - data.DamagePoint, at - data.DamagePoint);
        if (d2 >= radius2) continue;
        // The push is turned into the part's own axes. With the same example numbers and
        // DeformMultiplier 0.3 the scale is 0.36 * 0.01 * 0.75 * 0.3 = 0.00081, so a force of 25
        // asks for a move of about 0.02. Records add up here, unlike the damage collected above.
        const engine::Vec3 local = part->transform().inverseTransformDirection(force);
        part->MoveObject(local * (DamageFactor * q * kMoveScale *
                                  DamageDistanceCurve(d2 / radius2) * DeformMultiplier));
    }

    for (const auto& ref : detachableObjects_) {
        DetachableObject* panel = ref.get();
        if (!panel) continue;
        // The contact is brought into the panel's space once instead of moving every check point
        // out. Distances are then in the panel's units, which match the radius only while the
        // panel is unscaled. Each check point in range makes its own call, so several close points
        // wear the panel several times.
        const engine::Vec3 local = panel->transform().inverseTransformPoint(data.DamagePoint);
        for (const engine::Vec3& p : panel->DamageCheckPoints) {
            const float d2 = glm::dot(p - local, p - local);
            if (d2 < radius2) panel->SetDamageForce(amount * q * DamageDistanceCurve(d2 / radius2));
        }
    }

    // Raised only for records that passed the tests above, and before FinalizeDamage, so listeners
    // run while the damageable parts' new damage is still pending.
    ActionExtentions::SafeInvoke(OnDamageAction, data);
}

// Both steps clear what they consume, so a second call with no SetDamage in between changes
// nothing.
void VehicleDamageController::FinalizeDamage() {
    WriteBackMeshes();
    for (DamageableObjectData& d : damageableObjects_) d.ApplyDamage();
}

int VehicleDamageController::DetachedPanelCount() const {
    int n = 0;
    for (const auto& p : detachableObjects_)
        if (p && p->IsDetached()) ++n;
    return n;
}

// The three Ignore lists are left out because they refer to particular renderers, colliders and
// transforms, not to tuning. A new tuning field has to be added both here and in reflect.
void VehicleDamageController::CopySettings(const VehicleDamageController& o) {
    DamageFactor = o.DamageFactor;
    MaxCollisionMagnitude = o.MaxCollisionMagnitude;
    MaxImpulseMagnitude = o.MaxImpulseMagnitude;
    MaxDeformRadiusInMaxMag = o.MaxDeformRadiusInMaxMag;
    DeformMultiplier = o.DeformMultiplier;
    MaxContactPoints = o.MaxContactPoints;
    MinTimeBetweenCollisions = o.MinTimeBetweenCollisions;
    DamageDistanceCurve = o.DamageDistanceCurve;
    UseNoise = o.UseNoise;
    NoiseSize = o.NoiseSize;
    CalculateNormals = o.CalculateNormals;
    EnableLogAndGizmo = o.EnableLogAndGizmo;
}

void VehicleDamageController::reflect(engine::Reflector& r) {
    r("DamageFactor", DamageFactor);
    r("MaxCollisionMagnitude", MaxCollisionMagnitude);
    r("MaxImpulseMagnitude", MaxImpulseMagnitude);
    r("MaxDeformRadiusInMaxMag", MaxDeformRadiusInMaxMag);
    r("DeformMultiplier", DeformMultiplier);
    r("MaxContactPoints", MaxContactPoints);
    r("MinTimeBetweenCollisions", MinTimeBetweenCollisions);
    r("DamageDistanceCurve", DamageDistanceCurve);
    r("UseNoise", UseNoise);
    r("NoiseSize", NoiseSize);
    r("CalculateNormals", CalculateNormals);
    r("IgnoreDeformMeshes", IgnoreDeformMeshes);
    r("IgnoreDeformColliders", IgnoreDeformColliders);
    r("IgnoreFindInChildsMeshesAndColliders", IgnoreFindInChildsMeshesAndColliders);
    r("EnableLogAndGizmo", EnableLogAndGizmo);
}

}  // namespace Torvek
