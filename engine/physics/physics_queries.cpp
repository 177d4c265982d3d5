// Filtering (layer matrix, ignored pairs) and the ray and sphere queries.

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_backend.h"
#include "engine/physics/ray_box.h"
#include "engine/physics/rigid_body.h"

#include <algorithm>

namespace engine::detail {

namespace {

const ObjectTag* tagOf(const btCollisionObject* o) {
    return static_cast<const ObjectTag*>(o->getUserPointer());
}

int layerOf(const ObjectTag* t) {
    if (t->group) return t->group->layer;
    return t->collider ? t->collider->component->gameObject().layer()
                       : t->body->component->gameObject().layer();
}

/// The tag of the Bullet object a collider acts through.
const ObjectTag* actingTag(const ColliderRecord* c) {
    if (c->owner && !c->inWorld) return &c->owner->tag;
    if (c->group) return &c->group->tag;
    return &c->tag;
}

bool isTriggerObject(const btCollisionObject* o) {
    return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

void fillHit(const PhysicsBackend& be, const btCollisionObject* o, Collider* collider,
             const btVector3& point, const btVector3& normal, float distance, RaycastHit& hit) {
    hit.point = toVec(point);
    hit.normal = toVec(normal.length2() > 0 ? normal.normalized() : normal);
    hit.distance = distance;
    hit.collider = collider;
    hit.rigidBody = be.bodyFor(o);
}

void fillHit(const PhysicsBackend& be, const btCollisionObject* o, int child,
             const btVector3& point, const btVector3& normal, float distance, RaycastHit& hit) {
    fillHit(be, o, be.colliderFor(o, child), point, normal, distance, hit);
}

int childOf(const btCollisionWorld::LocalShapeInfo* info) {
    return info ? info->m_triangleIndex : -1;
}

/// Whether a query with this layer mask can hit the object at all; objects
/// of bodies are left to the hit callback, whose parts may sit on other layers.
bool maskAdmits(const btCollisionObject* o, uint32_t mask) {
    const ObjectTag* t = tagOf(o);
    if (t->group) return (mask >> (t->group->layer & 31)) & 1u;
    return !t->collider || ((mask >> (t->collider->component->gameObject().layer() & 31)) & 1u);
}

/// Bullet's walk of the broadphase for one ray, with one change: a ray
/// against a box, alone or a part of a body, is solved exactly with a slab
/// test. Bullet's general convex cast stops short by up to a few centimetres
/// on large boxes (a ground slab hundreds of metres wide), which wheels feel
/// as noise in the suspension, and it costs more than all the rest of a
/// wheel's ray; a car's box parts cost the sight rays as much again.
class RayWalk : public btBroadphaseRayCallback {
public:
    RayWalk(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result,
            btAlignedObjectArray<const btDbvtNode*>& stack)
        : result_(result), stack_(stack) {
        from_.setIdentity();
        from_.setOrigin(from);
        to_.setIdentity();
        to_.setOrigin(to);
        m_lambda_max = slope(from, to, m_rayDirectionInverse, m_signs);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        return processNear(proxy, nullptr, nullptr);
    }

    /// process, with a static group's children near the ray found already
    /// (first..last, in the order the group's own walk meets them); with
    /// none given, the group's tree is walked.
    bool processNear(const btBroadphaseProxy* proxy, const btDbvtNode* const* first,
                     const btDbvtNode* const* last) {
        if (result_.m_closestHitFraction == 0) return false;  // nothing can be nearer
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!result_.needsCollision(o->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = o->getCollisionShape();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE)
            castBox(o, *static_cast<const btBoxShape*>(shape));
        else if (tagOf(o)->group && first)
            castChildren(o, *static_cast<const btCompoundShape*>(shape), first, last);
        else if (tagOf(o)->group)
            castGroup(o, *static_cast<const btCompoundShape*>(shape));
        else if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE)
            castParts(o, *static_cast<const btCompoundShape*>(shape));
        else
            btCollisionWorld::rayTestSingle(from_, to_, o, shape, o->getWorldTransform(), result_);
        return true;
    }

private:
    /// Reports a hit on one child of a static group, naming the child.
    struct ChildHits : btCollisionWorld::RayResultCallback {
        ChildHits(btCollisionWorld::RayResultCallback& to, int child) : to(to), child(child) {
            m_closestHitFraction = to.m_closestHitFraction;
            m_collisionFilterGroup = to.m_collisionFilterGroup;
            m_collisionFilterMask = to.m_collisionFilterMask;
            m_flags = to.m_flags;
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            btCollisionWorld::LocalShapeInfo info;
            info.m_shapePart = -1;
            info.m_triangleIndex = child;
            r.m_localShapeInfo = &info;
            m_closestHitFraction = to.addSingleResult(r, normalInWorld);
            return m_closestHitFraction;
        }
        btCollisionWorld::RayResultCallback& to;
        int child;
    };

    /// A ray's direction as Bullet's tree walks take it: the inverse of the
    /// unit direction per axis (huge where it is zero) and its signs; gives
    /// back the ray's length along it.
    static btScalar slope(const btVector3& from, const btVector3& to, btVector3& inverse,
                          unsigned signs[3]) {
        const btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            inverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            signs[i] = inverse[i] < 0;
        }
        return dir.dot(to - from);
    }

    /// Calls `visit` with the child number of each leaf of a compound's
    /// tree that the ray from..to (in the compound's space) passes through.
    template <class Visit>
    void walkChildren(const btDbvt& tree, const btVector3& from, const btVector3& to,
                      const btVector3& inverse, unsigned signs[3], btScalar length, Visit&& visit) {
        struct Leaves : btDbvt::ICollide {
            Visit& visit;
            explicit Leaves(Visit& v) : visit(v) {}
            void Process(const btDbvtNode* leaf) override { visit(leaf->dataAsInt); }
        } leaves(visit);
        const btVector3 none(0, 0, 0);  // a ray: the node boxes are not padded
        tree.rayTestInternal(tree.m_root, from, to, inverse, signs, length, none, none, stack_,
                             leaves);
    }

    /// The children of a static group along the ray, each as if it were an
    /// object of its own at its child pose (the group sits at the origin).
    void castGroup(const btCollisionObject* o, const btCompoundShape& compound) {
        const btDbvt* tree = compound.getDynamicAabbTree();
        if (!tree || !tree->m_root) return;
        walkChildren(*tree, from_.getOrigin(), to_.getOrigin(), m_rayDirectionInverse, m_signs,
                     m_lambda_max, [&](int child) { castChild(o, compound, child); });
    }

    /// castGroup over children found already: each one the ray's box test
    /// passes, as the tree walk would test and take it.
    void castChildren(const btCollisionObject* o, const btCompoundShape& compound,
                      const btDbvtNode* const* first, const btDbvtNode* const* last) {
        for (; first != last; ++first) {
            const btDbvtNode* leaf = *first;
            const btVector3 bounds[2] = {leaf->volume.Mins(), leaf->volume.Maxs()};
            btScalar tmin = 1;
            if (btRayAabb2(from_.getOrigin(), m_rayDirectionInverse, m_signs, bounds, tmin, 0,
                           m_lambda_max))
                castChild(o, compound, leaf->dataAsInt);
        }
    }

    /// The parts of a body along the ray: its tree is walked in the body's
    /// own space, as Bullet walks it, and each part is cast at its world pose.
    void castParts(const btCollisionObject* o, const btCompoundShape& compound) {
        const btTransform& body = o->getWorldTransform();
        const btDbvt* tree = compound.getDynamicAabbTree();
        if (!tree) {
            for (int i = 0; i < compound.getNumChildShapes(); ++i)
                castChild(o, compound, i, body * compound.getChildTransform(i));
            return;
        }
        if (!tree->m_root) return;
        const btVector3 from = body.inverseTimes(from_).getOrigin();
        const btVector3 to = body.inverseTimes(to_).getOrigin();
        btVector3 inverse;
        unsigned signs[3];
        const btScalar length = slope(from, to, inverse, signs);
        walkChildren(*tree, from, to, inverse, signs, length, [&](int child) {
            castChild(o, compound, child, body * compound.getChildTransform(child));
        });
    }

    void castChild(const btCollisionObject* o, const btCompoundShape& compound, int child) {
        castChild(o, compound, child, compound.getChildTransform(child));
    }

    void castChild(const btCollisionObject* o, const btCompoundShape& compound, int child,
                   const btTransform& pose) {
        if (result_.m_closestHitFraction == 0) return;
        const btCollisionShape* shape = compound.getChildShape(child);
        ChildHits hits(result_, child);
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE)
            castBoxAt(o, pose, *static_cast<const btBoxShape*>(shape), hits);
        else
            btCollisionWorld::rayTestSingle(from_, to_, const_cast<btCollisionObject*>(o), shape,
                                            pose, hits);
    }

    void castBox(const btCollisionObject* o, const btBoxShape& box) {
        castBoxAt(o, o->getWorldTransform(), box, result_);
    }

    void castBoxAt(const btCollisionObject* o, const btTransform& pose, const btBoxShape& box,
                   btCollisionWorld::RayResultCallback& result) {
        const btTransform toLocal = pose.inverse();
        const btVector3 half = box.getHalfExtentsWithMargin();
        btScalar fraction = 1;
        btVector3 inward;
        if (!rayCentredBox(toLocal * from_.getOrigin(), toLocal * to_.getOrigin(), half, fraction,
                           inward))
            return;
        // A ray that starts inside the box has no entry face and does not hit
        // it, as with every other convex shape.
        if (inward.isZero() || fraction >= result.m_closestHitFraction) return;
        btCollisionWorld::LocalRayResult hit(o, nullptr, pose.getBasis() * -inward, fraction);
        result.addSingleResult(hit, true);
    }

    btTransform from_, to_;
    btCollisionWorld::RayResultCallback& result_;
    btAlignedObjectArray<const btDbvtNode*>& stack_;
};

void castRay(btCollisionWorld& world, const btVector3& from, const btVector3& to,
             btCollisionWorld::RayResultCallback& result,
             btAlignedObjectArray<const btDbvtNode*>& stack) {
    RayWalk walk(from, to, result, stack);
    world.getBroadphase()->rayTest(from, to, walk);
}

struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
    ClosestRay(const btVector3& from, const btVector3& to, const PhysicsBackend& be, uint32_t mask,
               const btCollisionObject* ignore)
        : ClosestRayResultCallback(from, to), be(be), mask(mask), ignore(ignore) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != ignore && !isTriggerObject(o) && o->getUserPointer() && maskAdmits(o, mask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        Collider* c = be.colliderFor(r.m_collisionObject, childOf(r.m_localShapeInfo));
        if (!c || !((mask >> (c->gameObject().layer() & 31)) & 1u)) return m_closestHitFraction;
        collider = c;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
    const PhysicsBackend& be;
    uint32_t mask;
    const btCollisionObject* ignore;
    Collider* collider = nullptr;  ///< of the nearest hit so far, found as it was taken
};

struct AllRays : btCollisionWorld::RayResultCallback {
    AllRays(const PhysicsBackend& be, uint32_t mask, std::vector<RaycastHit>& hits,
            const btVector3& from, const btVector3& to, float length)
        : be(be), mask(mask), hits(hits), from(from), to(to), length(length) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return !isTriggerObject(o) && o->getUserPointer() && maskAdmits(o, mask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        Collider* c = be.colliderFor(r.m_collisionObject, childOf(r.m_localShapeInfo));
        if (!c || !((mask >> (c->gameObject().layer() & 31)) & 1u)) return m_closestHitFraction;
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() *
                                          r.m_hitNormalLocal;
        RaycastHit h;
        fillHit(be, r.m_collisionObject, childOf(r.m_localShapeInfo),
                from.lerp(to, r.m_hitFraction), n, r.m_hitFraction * length, h);
        hits.push_back(h);
        m_collisionObject = r.m_collisionObject;
        return m_closestHitFraction;  // keep going
    }
    const PhysicsBackend& be;
    uint32_t mask;
    std::vector<RaycastHit>& hits;
    btVector3 from, to;
    float length;
};

struct ClosestSweep : btCollisionWorld::ClosestConvexResultCallback {
    ClosestSweep(const btVector3& from, const btVector3& to, const PhysicsBackend& be,
                 uint32_t mask)
        : ClosestConvexResultCallback(from, to), be(be), mask(mask) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return !isTriggerObject(o) && o->getUserPointer();
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        Collider* c = be.colliderFor(r.m_hitCollisionObject, childOf(r.m_localShapeInfo));
        if (!c || !((mask >> (c->gameObject().layer() & 31)) & 1u)) return m_closestHitFraction;
        child = childOf(r.m_localShapeInfo);
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
    const PhysicsBackend& be;
    uint32_t mask;
    int child = -1;
};

}  // namespace

void PhysicsBackend::setLayerCollision(int a, int b, bool collide) {
    a &= 31;
    b &= 31;
    if (collide) {
        matrix_[a] |= 1u << b;
        matrix_[b] |= 1u << a;
    } else {
        matrix_[a] &= ~(1u << b);
        matrix_[b] &= ~(1u << a);
    }
}

void PhysicsBackend::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    if (anyDirty_) sync();
    ColliderRecord* ra = a.record();
    ColliderRecord* rb = b.record();
    if (!ra || !rb) return;
    if (ignore) {
        // A merged static collider takes an object of its own again, so the
        // pair can be told apart from the rest of its group.
        for (ColliderRecord* r : {ra, rb})
            if (!r->keepApart) {
                r->keepApart = true;
                if (r->group) {
                    r->dirty = true;
                    anyDirty_ = true;
                }
            }
        if (anyDirty_) sync();
    }
    auto same = [&](const IgnoredPair& p) {
        return (p.a == ra && p.b == rb) || (p.a == rb && p.b == ra);
    };
    auto it = std::find_if(ignored_.begin(), ignored_.end(), same);
    if (ignore && it == ignored_.end()) ignored_.push_back({ra, rb});
    if (!ignore && it != ignored_.end()) ignored_.erase(it);
    if (!ignore) return;
    // Contacts already found between them must not be solved or reported.
    auto objectOf = [](const ColliderRecord* c) -> const btCollisionObject* {
        if (c->inWorld) return c->object.get();
        return c->owner && c->owner->inWorld ? c->owner->body.get() : nullptr;
    };
    const btCollisionObject* oa = objectOf(ra);
    const btCollisionObject* ob = objectOf(rb);
    if (oa && ob) clearManifoldsBetween(oa, ob);
}

bool PhysicsBackend::collisionIgnored(const Collider& a, const Collider& b) const {
    const ColliderRecord* ra = a.record();
    const ColliderRecord* rb = b.record();
    return std::any_of(ignored_.begin(), ignored_.end(), [&](const IgnoredPair& p) {
        return (p.a == ra && p.b == rb) || (p.a == rb && p.b == ra);
    });
}

bool PhysicsBackend::pairAllowed(const btCollisionObject* a, const btCollisionObject* b) const {
    const ObjectTag* ta = tagOf(a);
    const ObjectTag* tb = tagOf(b);
    if (!ta || !tb) return true;
    if (!layersCollide(layerOf(ta), layerOf(tb))) return false;
    for (const IgnoredPair& p : ignored_) {
        const ObjectTag* pa = actingTag(p.a);
        const ObjectTag* pb = actingTag(p.b);
        if ((pa == ta && pb == tb) || (pa == tb && pb == ta)) return false;
    }
    return true;
}

Collider* PhysicsBackend::colliderFor(const btCollisionObject* object, int child) const {
    const ObjectTag* t = tagOf(object);
    if (!t) return nullptr;
    if (t->collider) return t->collider->component;
    if (t->group) {
        const auto& members = t->group->members;
        return child >= 0 && child < static_cast<int>(members.size()) ? members[child]->component
                                                                      : nullptr;
    }
    const auto& parts = t->body->parts;
    if (parts.empty()) return nullptr;
    return child >= 0 && child < static_cast<int>(parts.size()) ? parts[child]->component
                                                                : parts[0]->component;
}

RigidBody* PhysicsBackend::bodyFor(const btCollisionObject* object) const {
    const ObjectTag* t = tagOf(object);
    if (!t) return nullptr;
    if (t->body) return t->body->component;
    if (t->group) return nullptr;
    return t->collider->owner ? t->collider->owner->component : nullptr;
}

bool PhysicsBackend::raycast(const btVector3& from, const btVector3& to, uint32_t mask,
                             const btCollisionObject* ignore, RaycastHit& hit, float length) {
    if (anyDirty_) sync();
    ClosestRay cb(from, to, *this, mask, ignore);
    castRay(*dynamics_, from, to, cb, groupRayStack);
    if (!cb.hasHit()) return false;
    fillHit(*this, cb.m_collisionObject, cb.collider, cb.m_hitPointWorld, cb.m_hitNormalWorld,
            cb.m_closestHitFraction * length, hit);
    return true;
}

namespace {

/// Calls `visit` for the leaves of `tree` whose boxes touch `box`, in the
/// order Bullet's own walks (rays included) meet them: depth first, the
/// second child before the first. A node is tested before it is put on the
/// stack, so a missed one costs no push; the order of the rest is the same.
template <class Visit>
void leavesTouching(const btDbvt& tree, const btDbvtVolume& box,
                    std::vector<const btDbvtNode*>& stack, Visit&& visit) {
    const btDbvtNode* root = tree.m_root;
    if (!root || !Intersect(root->volume, box)) return;
    // One pending sibling per level at most, and a tree is never deeper
    // than it has leaves.
    const size_t need = static_cast<size_t>(tree.m_leaves) + 1;
    if (stack.size() < need) stack.resize(need);
    const btDbvtNode** const base = stack.data();
    const btDbvtNode** top = base;
    *top++ = root;
    do {
        const btDbvtNode* n = *--top;
        if (n->isinternal()) {
            if (Intersect(n->childs[0]->volume, box)) *top++ = n->childs[0];
            if (Intersect(n->childs[1]->volume, box)) *top++ = n->childs[1];
        } else {
            visit(n);
        }
    } while (top != base);
}

/// The broadphase's leaves around lo..hi into `s`; with `children`, also
/// the children of static groups among them, so rays need not walk each
/// group's tree from its root.
void gatherLeaves(const btDbvtBroadphase& broadphase, const btVector3& lo, const btVector3& hi,
                  RayScratch& s, bool children) {
    s.near.clear();
    s.children.clear();
    s.childFirst.clear();
    // A little wider than asked: a leaf the box only just misses is tested
    // by the ray's own check below, as the broadphase walk would.
    const btVector3 pad(0.01f, 0.01f, 0.01f);
    const btDbvtVolume box = btDbvtVolume::FromMM(lo - pad, hi + pad);
    // The moving tree first, then the still one, as btDbvtBroadphase::rayTest does.
    for (const btDbvt& tree : broadphase.m_sets)
        leavesTouching(tree, box, s.nearStack,
                       [&](const btDbvtNode* leaf) { s.near.push_back(leaf); });
    if (!children) return;
    for (const btDbvtNode* leaf : s.near) {
        s.childFirst.push_back(static_cast<uint32_t>(s.children.size()));
        const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const ObjectTag* t = tagOf(o);
        if (!t || !t->group) continue;
        // A group sits at the origin: its children's boxes are in world space.
        const auto* compound = static_cast<const btCompoundShape*>(o->getCollisionShape());
        const btDbvt* tree = compound->getDynamicAabbTree();
        if (tree)
            leavesTouching(*tree, box, s.nearStack,
                           [&](const btDbvtNode* child) { s.children.push_back(child); });
    }
    s.childFirst.push_back(static_cast<uint32_t>(s.children.size()));
}

bool castNear(const PhysicsBackend& be, RayScratch& s, const btVector3& from, const btVector3& to,
              uint32_t mask, const btCollisionObject* ignore, RaycastHit& hit, float length) {
    ClosestRay cb(from, to, be, mask, ignore);
    RayWalk walk(from, to, cb, s.groupStack);
    const bool gathered = s.childFirst.size() == s.near.size() + 1;
    const btDbvtNode* const* children = s.children.data();
    for (size_t i = 0; i < s.near.size(); ++i) {
        const btDbvtNode* leaf = s.near[i];
        // The broadphase walk's own test of a leaf against a ray.
        const btVector3 bounds[2] = {leaf->volume.Mins(), leaf->volume.Maxs()};
        btScalar tmin = 1;
        if (!btRayAabb2(from, walk.m_rayDirectionInverse, walk.m_signs, bounds, tmin, 0,
                        walk.m_lambda_max))
            continue;
        const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
        if (gathered)
            walk.processNear(proxy, children + s.childFirst[i], children + s.childFirst[i + 1]);
        else
            walk.process(proxy);
    }
    if (!cb.hasHit()) return false;
    fillHit(be, cb.m_collisionObject, cb.collider, cb.m_hitPointWorld, cb.m_hitNormalWorld,
            cb.m_closestHitFraction * length, hit);
    return true;
}

}  // namespace

void PhysicsBackend::gatherNear(const btVector3& lo, const btVector3& hi) {
    if (anyDirty_) sync();
    // A batch of sight rays takes the static groups' children too: it pays
    // even for long rays.
    gatherLeaves(*broadphase_, lo, hi, batch_, true);
}

bool PhysicsBackend::raycastNear(const btVector3& from, const btVector3& to, uint32_t mask,
                                 const btCollisionObject* ignore, RaycastHit& hit, float length) {
    return castNear(*this, batch_, from, to, mask, ignore, hit, length);
}

void PhysicsBackend::gatherNear(const btVector3& lo, const btVector3& hi,
                                RayScratch& scratch) const {
    gatherLeaves(*broadphase_, lo, hi, scratch, true);
}

bool PhysicsBackend::raycastNear(const btVector3& from, const btVector3& to, uint32_t mask,
                                 const btCollisionObject* ignore, RaycastHit& hit, float length,
                                 RayScratch& scratch) const {
    return castNear(*this, scratch, from, to, mask, ignore, hit, length);
}

int PhysicsBackend::raycastAll(const btVector3& from, const btVector3& to, uint32_t mask,
                               std::vector<RaycastHit>& hits, float length) {
    if (anyDirty_) sync();
    hits.clear();
    AllRays cb(*this, mask, hits, from, to, length);
    castRay(*dynamics_, from, to, cb, groupRayStack);
    std::sort(hits.begin(), hits.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return static_cast<int>(hits.size());
}

bool PhysicsBackend::sphereCast(const btVector3& from, const btVector3& to, float radius,
                                uint32_t mask, RaycastHit& hit, float length) {
    if (anyDirty_) sync();
    btSphereShape sphere(radius);
    ClosestSweep cb(from, to, *this, mask);
    dynamics_->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                               btTransform(btQuaternion::getIdentity(), to), cb);
    if (!cb.hasHit()) return false;
    fillHit(*this, cb.m_hitCollisionObject, cb.child, cb.m_hitPointWorld, cb.m_hitNormalWorld,
            cb.m_closestHitFraction * length, hit);
    return true;
}

}  // namespace engine::detail
