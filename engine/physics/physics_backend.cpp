/*
 * Mirrors the engine's bodies, colliders and joints into a Bullet world, with one heap record per
 * component. Most changes only raise dirty flags; sync() then rebuilds colliders, groups, bodies
 * and joints in that order, because each stage can flag records of a later one. Solid colliders
 * under a live body become children of its compound shape, while triggers and ownerless colliders
 * get collision objects of their own or join a group. Wheels have no shape and go into the body's
 * vehicle record.
 */
#include "engine/physics/physics_backend.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/terrain_collider.h"
#include "engine/physics/wheel_collider.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>

namespace engine::detail {

namespace {

// Applies the layer matrix and ignored pairs on top of Bullet's own checks,
// every step, so changing either takes effect at once.
class FilteringDispatcher : public btCollisionDispatcher {
public:
    FilteringDispatcher(btCollisionConfiguration* config, const PhysicsBackend& backend)
        : btCollisionDispatcher(config), backend_(backend) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        // Bullet's own test runs first, so the backend is asked only about pairs Bullet would
        // accept.
        return btCollisionDispatcher::needsCollision(a, b) && backend_.pairAllowed(a, b);
    }
    bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override {
        return btCollisionDispatcher::needsResponse(a, b) && backend_.pairAllowed(a, b);
    }

private:
    const PhysicsBackend& backend_;
};

// Carries no scale: scale is baked into the shapes when they are built.
btTransform poseOf(const Transform& t) {
    return btTransform(toBt(t.rotation()), toBt(t.position()));
}

// A mirrored object has negative scale, but extents and radii must stay positive. Centre offsets
// use the signed scale instead.
Vec3 absScale(const Transform& t) {
    return glm::abs(t.lossyScale());
}

/// Volume used to share a body's mass between its parts, m³.
float volumeOf(const ShapeDesc& d, const Vec3& s) {
    switch (d.kind) {
        case ShapeKind::Box:
            return d.size.x * s.x * d.size.y * s.y * d.size.z * s.z;
        case ShapeKind::Sphere: {
            float r = d.radius * std::max({s.x, s.y, s.z});
            return 4.0f / 3.0f * kPi * r * r * r;
        }
        case ShapeKind::Capsule: {
            float r = d.radius * std::max({s.x, s.y, s.z});
            // Height includes both round caps. Radius 0.5 and height 2 at unit scale leave a
            // cylinder of 1 m, so the volume is about 0.785 + 0.524 = 1.309 m³. A capsule shorter
            // than its caps counts as a sphere.
            float h = std::max(0.0f, d.height * s[std::clamp(d.direction, 0, 2)] - 2 * r);
            return kPi * r * r * h + 4.0f / 3.0f * kPi * r * r * r;
        }
        default:
            // Zero means there is no simple formula; rebuildBody() then uses the bounding box.
            return 0;
    }
}

}  // namespace

PhysicsBackend::PhysicsBackend(World& world) : world_(world) {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    // A full contact manifold in one step, so boxes rest flat instead of
    // rocking while Bullet collects points over several steps.
    config_->setConvexConvexMultipointIterations(3, 3);
    config_->setPlaneConvexMultipointIterations(3, 3);
    // The backend is still being constructed here, which is fine because the dispatcher only
    // stores the reference.
    dispatcher_ = std::make_unique<FilteringDispatcher>(config_.get(), *this);
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                config_.get());
    // Boxes and hulls carry their faces (rebuildCollider), and their contacts
    // with each other and with mesh and terrain triangles come from clipping
    // face against face. The default way, GJK run again on slightly turned
    // copies of the shape, meets a flat triangle in near-degenerate cases
    // whose answer rests on rounding: a resting box then gets stray points
    // and flipped normals, and jitters without end on some machines (the
    // arm64 build of the library rounds differently: it fuses multiply-adds).
    dynamics_->getDispatchInfo().m_enableSatConvex = true;
    dynamics_->setGravity(toBt(gravity_));
    // Static objects are asleep; their boxes move only when we move them.
    dynamics_->setForceUpdateAllAabbs(false);
    fixedShape_ = std::make_unique<btSphereShape>(0.1f);
    fixedBody_ = std::make_unique<btRigidBody>(0.0f, nullptr, fixedShape_.get());
    for (auto& row : matrix_) row = 0xffffffffu;
    current_.reserve(256);
    previous_.reserve(256);
    brokenScratch_.reserve(16);
    partMasses_.reserve(64);
    batch_.near.reserve(64);
    batch_.childFirst.reserve(64);
    batch_.children.reserve(256);
    setWorkers(workersFromEnvironment());
}

PhysicsBackend::~PhysicsBackend() {
    // Must run while the Bullet world still exists, since it takes objects out of it and clears
    // the components' record pointers.
    clear();
}

void PhysicsBackend::clear() {
    // Everything goes: skip the one-by-one removal from the dense lists.
    staticObjects_.clear();
    bodyTriggers_.clear();
    groupedObjects_.clear();
    for (auto& g : groups_) {
        removeGroupObject(*g);
        for (ColliderRecord* c : g->members) c->group = nullptr;
    }
    groups_.clear();
    groupsDirty_ = false;
    // Constraints refer to rigid bodies, so joints go before bodies. Components outlive their
    // records here, so each pointer back is cleared before the records are freed.
    for (auto& j : joints_) {
        dropJoint(*j);
        j->component->setRecord(nullptr);
    }
    for (auto& c : colliders_) {
        detachOwnObject(*c);
        c->component->setRecord(nullptr);
    }
    for (auto& b : bodies_) {
        removeBodyFromWorld(*b);
        b->component->setRecord(nullptr);
    }
    joints_.clear();
    colliders_.clear();
    bodies_.clear();
    ignored_.clear();
    current_.clear();
    previous_.clear();
}

void PhysicsBackend::setGravity(const Vec3& g) {
    gravity_ = g;
    dynamics_->setGravity(toBt(g));
    // Bullet's world call reaches only awake bodies that are in the world, so the loop also covers
    // sleeping and removed ones. Bodies without gravity keep their zero.
    for (auto& b : bodies_)
        if (b->body && b->component->useGravity()) b->body->setGravity(toBt(g));
}

// Records.

void PhysicsBackend::addBody(RigidBody& rb) {
    if (rb.record()) return;
    auto r = std::make_unique<BodyRecord>();
    r->component = &rb;
    r->backend = this;
    r->id = nextId_++;
    r->tag.body = r.get();
    rb.setRecord(r.get());
    // Records live on the heap, so the pointers held by the component, the tag and other records
    // stay good when the list grows or is erased from.
    bodies_.push_back(std::move(r));
    // Colliders below may now belong to this body.
    markCollidersUnder(rb);
    anyDirty_ = true;
}

void PhysicsBackend::removeBody(RigidBody& rb) {
    BodyRecord* r = rb.record();
    if (!r) return;
    // Nothing may point at the record once it is freed. Its constraints are dropped first, then
    // its colliders are released; both are flagged so that sync() gives them a new place, perhaps
    // under a body further up or as static objects.
    for (auto& j : joints_)
        if (j->bodyA == r || j->bodyB == r) {
            dropJoint(*j);
            j->dirty = true;
        }
    for (auto& c : colliders_)
        if (c->owner == r) {
            detachOwnObject(*c);
            c->owner = nullptr;
            c->dirty = true;
        }
    removeBodyFromWorld(*r);
    rb.setRecord(nullptr);
    bodies_.erase(
        std::find_if(bodies_.begin(), bodies_.end(), [r](auto& b) { return b.get() == r; }));
    anyDirty_ = true;
}

void PhysicsBackend::addCollider(Collider& c) {
    if (c.record()) return;
    auto r = std::make_unique<ColliderRecord>();
    r->component = &c;
    r->gameObject = &c.gameObject();
    r->transform = &c.transform();
    r->id = nextId_++;
    r->tag.collider = r.get();
    // A component's type cannot change, so the cast is done once and later loops test a flag. It
    // also makes the static_cast in buildVehicle() valid.
    r->isWheel = dynamic_cast<WheelCollider*>(&c) != nullptr;
    c.setRecord(r.get());
    colliders_.push_back(std::move(r));
    anyDirty_ = true;
}

void PhysicsBackend::removeCollider(Collider& c) {
    ColliderRecord* r = c.record();
    if (!r) return;
    forgetPairs(*r, true);
    detachOwnObject(*r);
    leaveGroup(*r);
    // The owner's compound still points at this collider's shape, which is freed below. The flag
    // has the body rebuilt without it at the next sync().
    if (r->owner) r->owner->dirty = true;
    // Ignored pairs hold raw record pointers, which would dangle after the erase.
    ignored_.erase(std::remove_if(ignored_.begin(), ignored_.end(),
                                  [r](const IgnoredPair& p) { return p.a == r || p.b == r; }),
                   ignored_.end());
    c.setRecord(nullptr);
    colliders_.erase(
        std::find_if(colliders_.begin(), colliders_.end(), [r](auto& x) { return x.get() == r; }));
    anyDirty_ = true;
}

void PhysicsBackend::addJoint(Joint& j) {
    if (j.record()) return;
    auto r = std::make_unique<JointRecord>();
    r->component = &j;
    r->id = nextId_++;
    j.setRecord(r.get());
    joints_.push_back(std::move(r));
    anyDirty_ = true;
}

void PhysicsBackend::removeJoint(Joint& j) {
    JointRecord* r = j.record();
    if (!r) return;
    dropJoint(*r);
    j.setRecord(nullptr);
    joints_.erase(
        std::find_if(joints_.begin(), joints_.end(), [r](auto& x) { return x.get() == r; }));
}

btRigidBody* PhysicsBackend::bulletBody(const RigidBody& rb) {
    BodyRecord* r = rb.record();
    if (!r) return nullptr;
    // Pending changes are built first, so the caller sees the current body. Null means no record
    // or a body that is not in the world. Rebuilds reuse the same btRigidBody, so the pointer
    // lasts until the body's record goes.
    if (anyDirty_) sync();
    return r->inWorld ? r->body.get() : nullptr;
}

// Building.

void PhysicsBackend::markCollidersUnder(const RigidBody& rb) {
    // Only a collider on the body's object or below it can change owner. A
    // car's part breaking off (a new body) once rebuilt every collider of
    // the level, barriers and all, and every other car's shapes.
    const Transform& root = rb.transform();
    for (auto& c : colliders_) {
        if (c->dirty || !c->transform) continue;
        if (c->transform->isChildOf(root)) c->dirty = true;
    }
}

// Compares each component's present state with the live flag on its record and flags only the
// differences. A body going on or off also flags the colliders below it, because ownerFor()
// ignores bodies that are not live and their owner may change.
void PhysicsBackend::pollLiveness() {
    for (auto& b : bodies_) {
        bool live = !b->component->destroyed() && b->component->gameObject().activeInHierarchy();
        if (live == b->live) continue;
        b->live = live;
        b->dirty = true;
        markCollidersUnder(*b->component);
        anyDirty_ = true;
    }
    for (auto& c : colliders_) {
        // Component::isActiveAndEnabled, read through the cached object: this
        // walk covers every barrier piece of a circuit, every step.
        const Collider& k = *c->component;
        bool live = k.enabled() && !k.destroyed() && c->gameObject->activeInHierarchy() &&
                    !c->gameObject->destroyed();
        if (live == c->live) continue;
        c->live = live;
        c->dirty = true;
        if (!live) forgetPairs(*c, true);
        anyDirty_ = true;
    }
    for (auto& j : joints_) {
        // A broken joint counts as off even while its component is still enabled.
        bool live = j->component->isActiveAndEnabled() && !j->component->broken();
        if (live == j->live) continue;
        j->live = live;
        j->dirty = true;
        anyDirty_ = true;
    }
}

void PhysicsBackend::sync() {
    if (!anyDirty_) return;
    // Inside hooks, records switched on or off wait for the next step.
    if (!dispatching_) pollLiveness();
    // Lowered after pollLiveness(), which may raise it, since those changes are handled in this
    // same pass.
    anyDirty_ = false;
    // The order matters. A collider that moves from body A to body B flags both, so bodies come
    // after colliders; rebuilding a body drops and flags its joints, so joints come last and
    // attach to finished bodies.
    for (auto& c : colliders_)
        if (c->dirty) rebuildCollider(*c);
    if (groupsDirty_) rebuildGroups();
    for (auto& b : bodies_)
        if (b->dirty) rebuildBody(*b);
    for (auto& j : joints_)
        if (j->dirty) rebuildJoint(*j);
}

// Finds the nearest RigidBody on the object or above it. If that one is not live the search still
// ends there, so the collider becomes ownerless instead of passing to a body further up. Null
// means ownerless.
BodyRecord* PhysicsBackend::ownerFor(const Collider& c) const {
    for (Transform* t = &c.transform(); t; t = t->parent()) {
        RigidBody* rb = t->gameObject().getComponent<RigidBody>();
        if (!rb) continue;
        BodyRecord* r = rb->record();
        return r && r->live ? r : nullptr;
    }
    return nullptr;
}

void PhysicsBackend::rebuildCollider(ColliderRecord& c) {
    c.dirty = false;
    // Bullet objects hold raw pointers to the shape, so the collider leaves the world and its
    // group before the shape is freed below.
    detachOwnObject(c);
    leaveGroup(c);
    BodyRecord* owner = c.live ? ownerFor(*c.component) : nullptr;
    // The old owner must lose this part. The new one is flagged even when it is the same body,
    // because its compound needs the new shape.
    if (c.owner && c.owner != owner) c.owner->dirty = true;
    if (owner) owner->dirty = true;
    c.owner = owner;
    // A triangle mesh shape refers to its mesh interface, so the shape is destroyed first. Any
    // return below then leaves the shape null, and rebuildBody() skips such a collider.
    c.shape.reset();
    c.meshInterface.reset();
    if (!c.live || c.isWheel) return;

    ShapeDesc d;
    c.component->describeShape(d);
    const Transform& t = c.component->transform();
    Vec3 s = absScale(t);
    float maxS = std::max({s.x, s.y, s.z});
    Vec3 offset = d.center * t.lossyScale();
    switch (d.kind) {
        case ShapeKind::None:
            return;
        case ShapeKind::Box: {
            // At least 1 mm per half extent, so a flat or zero-sized box still has volume.
            Vec3 half = glm::max(d.size * s * 0.5f, Vec3(1e-3f));
            auto box = std::make_unique<btBoxShape>(toBt(half));
            // Thin boxes get a smaller collision margin. Half extents of 0.5, 0.5 and 0.05 give
            // 0.2 × 0.05 = 0.01 m instead of 0.04.
            box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
            polyhedra_.initialize(*box);
            c.shape = std::move(box);
            break;
        }
        case ShapeKind::Sphere:
            c.shape = std::make_unique<btSphereShape>(d.radius * maxS);
            break;
        case ShapeKind::Capsule: {
            int axis = std::clamp(d.direction, 0, 2);
            // The radius follows the larger scale across the axis, and the length follows the
            // scale along it. Bullet's height excludes the caps: an upright capsule of radius 0.5
            // and height 2, scaled by 2 along y only, gets r = 0.5 and h = 4 - 1 = 3.
            float side = axis == 0   ? std::max(s.y, s.z)
                         : axis == 1 ? std::max(s.x, s.z)
                                     : std::max(s.x, s.y);
            float r = d.radius * side;
            float h = std::max(0.0f, d.height * s[axis] - 2 * r);
            if (axis == 0)
                c.shape = std::make_unique<btCapsuleShapeX>(r, h);
            else if (axis == 1)
                c.shape = std::make_unique<btCapsuleShape>(r, h);
            else
                c.shape = std::make_unique<btCapsuleShapeZ>(r, h);
            break;
        }
        case ShapeKind::ConvexHull: {
            if (!d.points || d.points->size() < 4) {
                Log::error("[{0}] Convex mesh collider needs at least four points", t.name());
                return;
            }
            auto hull = std::make_unique<btConvexHullShape>();
            // Passing false puts off the bounds update, which is done once after the last point.
            for (const Vec3& p : *d.points) hull->addPoint(toBt(p * t.lossyScale()), false);
            hull->recalcLocalAabb();
            polyhedra_.initialize(*hull);
            c.shape = std::move(hull);
            break;
        }
        case ShapeKind::TriangleMesh: {
            if (owner) {
                Log::error("[{0}] A mesh collider cannot move with a rigid body; use a convex one",
                           t.name());
                return;
            }
            const auto& v = *d.points;
            const auto& idx = *d.indices;
            // Bullet reads the index array without checking it, so a bad index would read outside
            // the vertices. Six indices over four vertices make a valid quad if none is above 3.
            bool valid = !idx.empty() && idx.size() % 3 == 0;
            for (uint32_t i : idx) valid = valid && i < v.size();
            if (!valid) {
                Log::error("[{0}] Mesh collider has no triangles or bad indices", t.name());
                return;
            }
            // The Bullet mesh interface keeps pointers into these two arrays and copies nothing.
            // They stay in the record, and must not be reallocated while the shape is in use.
            c.meshVertices.resize(v.size() * 3);
            for (size_t i = 0; i < v.size(); ++i) {
                Vec3 p = v[i] * t.lossyScale();
                c.meshVertices[i * 3] = p.x;
                c.meshVertices[i * 3 + 1] = p.y;
                c.meshVertices[i * 3 + 2] = p.z;
            }
            c.meshIndices.assign(idx.begin(), idx.end());
            c.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(idx.size() / 3), c.meshIndices.data(), 3 * sizeof(int),
                static_cast<int>(v.size()), c.meshVertices.data(), 3 * sizeof(btScalar));
            c.shape = std::make_unique<btBvhTriangleMeshShape>(c.meshInterface.get(), true);
            break;
        }
        case ShapeKind::Heightfield: {
            const TerrainCollider* terrain = d.terrain;
            // Two samples per side are the least that make one cell.
            if (owner || !terrain || terrain->samplesX() < 2 || terrain->samplesZ() < 2) {
                if (owner) Log::error("[{0}] A terrain cannot move with a rigid body", t.name());
                return;
            }
            const auto& h = terrain->heights();
            auto [lo, hi] = std::minmax_element(h.begin(), h.end());
            // A level field would have no thickness, so the top is kept at least 1 mm above the
            // bottom.
            float minH = *lo, maxH = std::max(*hi, *lo + 1e-3f);
            // Bullet keeps the pointer to the heights, so the terrain's array must stay in place
            // while this shape exists. The 1 makes y the up axis.
            auto field = std::make_unique<btHeightfieldTerrainShape>(
                terrain->samplesX(), terrain->samplesZ(), h.data(), minH, maxH, 1, false);
            // Bullet spaces samples one unit apart, so the scaling carries the cell size. A side
            // of 1024 m with 513 samples gives 1024 / 512 = 2 m. There is one cell fewer than
            // samples.
            Vec3 cell(terrain->size().x / (terrain->samplesX() - 1), 1.0f,
                      terrain->size().z / (terrain->samplesZ() - 1));
            field->setLocalScaling(toBt(cell * s));
            // Bullet centres the field on its bounds; our origin is its corner.
            offset =
                Vec3(terrain->size().x * 0.5f, (minH + maxH) * 0.5f, terrain->size().z * 0.5f) * s;
            c.shape = std::move(field);
            break;
        }
    }
    c.shapeOffset = btTransform(btQuaternion::getIdentity(), toBt(offset));
    // A solid collider with an owner takes neither branch: rebuildBody() adds its shape to the
    // compound.
    if (!owner && groupable(c, d.kind))
        joinGroup(c);
    else if (c.component->isTrigger() || !owner)
        attachOwnObject(c);
}

void PhysicsBackend::attachOwnObject(ColliderRecord& c) {
    if (!c.object) c.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *c.object;
    o.setCollisionShape(c.shape.get());
    o.setUserPointer(&c.tag);
    // The collision object is reused between rebuilds, so both flags are cleared before being set
    // from the present state.
    int flags = o.getCollisionFlags() &
                ~(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT);
    if (c.component->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (!c.owner) flags |= btCollisionObject::CF_STATIC_OBJECT;
    o.setCollisionFlags(flags);
    o.setFriction(c.component->material().friction);
    o.setRestitution(c.component->material().bounciness);
    // A static one's pose is pushed only after its watched transform moved.
    if (!c.owner) c.component->transform().watch();
    const Transform& t = c.component->transform();
    o.setWorldTransform(poseOf(t) * c.shapeOffset);
    std::vector<OwnObject>& list = c.owner ? bodyTriggers_ : staticObjects_;
    // Both lists stay sorted by id, which detachOwnObject() needs for its binary search. With ids
    // 3, 7 and 12, id 9 goes in before 12.
    auto at = std::upper_bound(list.begin(), list.end(), c.id,
                               [](uint32_t id, const OwnObject& e) { return id < e.record->id; });
    list.insert(at, OwnObject{&c, &t, t.position(), t.rotation(), t.changeCount()});
    if (c.owner) {
        o.forceActivationState(DISABLE_DEACTIVATION);
        dynamics_->addCollisionObject(&o, btBroadphaseProxy::DefaultFilter,
                                      btBroadphaseProxy::AllFilter);
    } else {
        o.forceActivationState(ISLAND_SLEEPING);
        // Static objects are filtered against each other, so two of them never form a pair.
        dynamics_->addCollisionObject(
            &o, btBroadphaseProxy::StaticFilter,
            btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        staticTreeChanged();
    }
    c.inWorld = true;
}

void PhysicsBackend::staticTreeChanged() {
    // Another change moves the due step back: one at step 10 sets it to 12, and one more at step
    // 11 sets it to 13.
    staticTreeStale_ = true;
    // Bullet moves an object that stood still for two of its steps from the
    // moving tree to the static one; the next step's is the second.
    staticTreeDue_ = steps_ + 2;
}

void PhysicsBackend::optimizeStaticTree() {
    // Bullet adds static objects one at a time and only half-repairs the
    // tree afterwards: a scene of a thousand barrier pieces ends up hundreds
    // of levels deep and every ray walks most of it. One top-down rebuild
    // gives a balanced tree; nothing is left for the repair passes to do.
    staticTreeStale_ = false;
    // Set 1 is Bullet's tree of objects at rest; set 0 holds the moving ones. An empty tree has no
    // root.
    btDbvt& fixed = broadphase_->m_sets[1];
    if (!fixed.m_root) return;
    fixed.optimizeTopDown();
    broadphase_->m_fixedleft = 0;
}

void PhysicsBackend::detachOwnObject(ColliderRecord& c) {
    if (!c.inWorld) return;
    dynamics_->removeCollisionObject(c.object.get());
    c.inWorld = false;
    // Looks in both lists, so it does not depend on the present owner. The search may land on a
    // higher id, hence the check for the same record before erasing. The collision object itself
    // is kept for reuse.
    for (std::vector<OwnObject>* list : {&staticObjects_, &bodyTriggers_}) {
        auto at =
            std::lower_bound(list->begin(), list->end(), c.id,
                             [](const OwnObject& e, uint32_t id) { return e.record->id < id; });
        if (at != list->end() && at->record == &c) list->erase(at);
    }
}

void PhysicsBackend::removeBodyFromWorld(BodyRecord& b) {
    if (!b.inWorld) return;
    dynamics_->removeRigidBody(b.body.get());
    b.inWorld = false;
}

// Takes the body out of the world, gathers its colliders into a new compound, works out mass,
// centre and inertia, and puts it back. Colliders must be rebuilt first, as their shapes and
// owners are read here. A body that is not live stays out, with its part, trigger and wheel lists
// emptied.
void PhysicsBackend::rebuildBody(BodyRecord& b) {
    b.dirty = false;
    // Joints are matched by component too, because one without a constraint has no body pointers
    // yet. They are dropped while the body is still whole, and the joint pass builds them again.
    for (auto& j : joints_)
        if (j->bodyA == &b || j->bodyB == &b ||
            j->component->gameObject().getComponent<RigidBody>() == b.component) {
            dropJoint(*j);
            j->dirty = true;
        }
    removeBodyFromWorld(b);
    b.parts.clear();
    b.triggers.clear();
    b.vehicle.wheels.clear();
    if (!b.live) return;

    RigidBody& rb = *b.component;
    const Transform& t = rb.transform();
    btTransform objectPose = poseOf(t);
    btTransform toObject = objectPose.inverse();

    auto compound = std::make_unique<btCompoundShape>(true, 4);
    std::vector<btScalar>& masses = partMasses_;
    masses.clear();
    float totalVolume = 0;
    for (auto& c : colliders_) {
        if (c->owner != &b || !c->live || !c->shape || c->isWheel) continue;
        if (c->component->isTrigger()) {
            b.triggers.push_back(c.get());
            continue;
        }
        btTransform rel = toObject * poseOf(c->component->transform()) * c->shapeOffset;
        // Taken before the child is added, so it is the child's index in the compound and also its
        // place in b.parts.
        c->childIndex = compound->getNumChildShapes();
        compound->addChildShape(rel, c->shape.get());
        b.parts.push_back(c.get());
        ShapeDesc d;
        c->component->describeShape(d);
        float v = volumeOf(d, absScale(c->component->transform()));
        if (v <= 0) {
            btVector3 lo, hi;
            c->shape->getAabb(btTransform::getIdentity(), lo, hi);
            btVector3 e = hi - lo;
            v = e.x() * e.y() * e.z();
        }
        // The lower bound keeps the total above zero for the division below.
        masses.push_back(std::max(v, 1e-6f));
        totalVolume += masses.back();
    }

    const float mass = std::max(rb.mass(), 1e-4f);
    btTransform principal = btTransform::getIdentity();
    // A body with no solid parts has no shape to work from, so it gets a plain inertia: 10 kg
    // gives 1 kg·m² about each axis.
    btVector3 inertia(0.1f * mass, 0.1f * mass, 0.1f * mass);
    if (!b.parts.empty()) {
        // Mass is shared by volume. Parts of 1 and 3 m³ on an 8 kg body get 8 / 4 = 2 kg per m³,
        // so 2 and 6 kg.
        for (auto& m : masses) m *= mass / totalVolume;
        compound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
        // Bullet takes a zero inertia component to mean that the body cannot turn about that axis.
        inertia.setMax(btVector3(1e-6f, 1e-6f, 1e-6f));
    }
    // A custom centre replaces only the position. The principal axes and inertia still come from
    // the parts.
    if (rb.customCenterOfMass_) principal.setOrigin(toBt(rb.centerOfMass_ * t.lossyScale()));
    btTransform fromPrincipal = principal.inverse();
    // Bullet puts a body's origin at its centre of mass, along the principal axes, so the children
    // move the opposite way. With the centre at (0, 0.5, 0) and no turn, a child at the origin
    // ends at (0, -0.5, 0).
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
        compound->updateChildTransform(i, fromPrincipal * compound->getChildTransform(i), false);
    compound->recalculateLocalAabb();
    b.comLocal = principal;
    b.comLocalInverse = fromPrincipal;

    const bool kinematic = rb.isKinematic();
    // Only the first build takes velocities from the component. Later ones keep the Bullet body
    // and the motion it has.
    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo info(kinematic ? 0.0f : mass, nullptr,
                                                      compound.get(),
                                                      kinematic ? btVector3(0, 0, 0) : inertia);
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setLinearVelocity(toBt(rb.velocity_));
        b.body->setAngularVelocity(toBt(rb.angularVelocity_));
    } else {
        b.body->setCollisionShape(compound.get());
        b.body->setMassProps(kinematic ? 0.0f : mass, kinematic ? btVector3(0, 0, 0) : inertia);
    }
    // The old compound is freed here, after the body has been pointed at the new one.
    b.compound = std::move(compound);
    btRigidBody& body = *b.body;
    body.setUserPointer(&b.tag);
    btTransform world = objectPose * principal;
    body.setWorldTransform(world);
    // Bullet derives a kinematic body's velocity from the gap between these two poses, so they
    // must agree or the rebuild would look like motion.
    body.setInterpolationWorldTransform(world);
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    int bflags = body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
    // Without this flag, adding the body to the world would give it the world's gravity again.
    if (!rb.useGravity()) bflags |= BT_DISABLE_WORLD_GRAVITY;
    body.setFlags(bflags);
    body.setGravity(rb.useGravity() ? toBt(gravity_) : btVector3(0, 0, 0));
    // Our drag: v' = v·(1 − drag·h) per step; Bullet's damping is (1 − d)^h.
    const float h = Time::kFixedDeltaTime;
    auto damping = [h](float drag) {
        // For example, if h were 0.02, a drag of 1 would give d = 1 - 0.98^50, about 0.636, and
        // Bullet's (1 - d)^0.02 is 0.98 again. Drag so strong that drag·h passes 1 is clamped to a
        // full stop.
        return 1.0f - std::pow(std::max(0.0f, 1.0f - drag * h), 1.0f / h);
    };
    body.setDamping(damping(rb.drag()), damping(rb.angularDrag()));
    if (!b.parts.empty()) {
        // A Bullet body has one friction and one bounciness, so the first part's material sets
        // them.
        body.setFriction(b.parts[0]->component->material().friction);
        body.setRestitution(b.parts[0]->component->material().bounciness);
    }
    // The world-space inertia depends on both the orientation and the mass set above.
    body.updateInertiaTensor();

    // Relative to the centre-of-mass frame that Bullet moves, not to the object's own origin.
    for (ColliderRecord* tr : b.triggers)
        tr->local = world.inverse() * poseOf(tr->component->transform()) * tr->shapeOffset;
    buildVehicle(b);

    // Kinematic bodies and vehicles are kept from falling asleep. The forced call is needed
    // because the ordinary setter will not leave DISABLE_DEACTIVATION once it is set.
    if (kinematic || !b.vehicle.wheels.empty())
        body.forceActivationState(DISABLE_DEACTIVATION);
    else
        body.forceActivationState(ACTIVE_TAG);
    // Kinematic bodies still meet static triggers.
    if (kinematic)
        dynamics_->addRigidBody(&body, btBroadphaseProxy::KinematicFilter,
                                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::KinematicFilter);
    else
        dynamics_->addRigidBody(&body, btBroadphaseProxy::DefaultFilter,
                                btBroadphaseProxy::AllFilter);
    b.inWorld = true;
    b.lastPosition = t.position();
    b.lastRotation = t.rotation();
    b.seenChanges = t.changeCount();
}

void PhysicsBackend::buildVehicle(BodyRecord& b) {
    // Wheels are stored in the centre-of-mass frame, so the body's new pose must already be set.
    // Mount points take the full transform, directions only its rotation.
    btTransform toBody = b.body->getWorldTransform().inverse();
    const btMatrix3x3& basis = toBody.getBasis();
    for (auto& c : colliders_) {
        if (c->owner != &b || !c->live || !c->isWheel) continue;
        auto* w = static_cast<WheelCollider*>(c->component);
        const Transform& t = w->transform();
        Quat r = t.rotation();
        WheelLocal l;
        l.wheel = w;
        l.mount = toBody * toBt(t.position() + r * w->center());
        l.up = basis * toBt(r * vec::up);
        l.forward = basis * toBt(r * vec::forward);
        l.rotation = toBody.getRotation() * toBt(r);
        if (static_cast<int>(b.vehicle.wheels.size()) >= VehicleRecord::kMaxWheels) {
            Log::error("[{0}] More than {1} wheels on one body; the rest are ignored",
                       b.component->name(), VehicleRecord::kMaxWheels);
            break;
        }
        b.vehicle.wheels.push_back(l);
        // The settings belong to the whole vehicle, so when several wheels set them, the last in
        // collider order wins.
        if (w->substeps().set) {
            b.vehicle.speedThreshold = w->substeps().speedThreshold;
            b.vehicle.stepsBelow = w->substeps().below;
            b.vehicle.stepsAbove = w->substeps().above;
        }
    }
    VehicleSolver::computeSprungMasses(b);
    VehicleSolver::keepPoseFrames(b);
    VehicleSolver::updatePoses(b);
}

// Frees the constraint but keeps the record. With the body pointers null, searches by body no
// longer find it, so callers that want it back set its dirty flag.
void PhysicsBackend::dropJoint(JointRecord& j) {
    if (!j.constraint) return;
    dynamics_->removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.bodyA = j.bodyB = nullptr;
}

}  // namespace engine::detail
