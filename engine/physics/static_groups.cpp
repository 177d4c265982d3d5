// Static colliders merged into shared compound objects: the colliders of one
// layer and material in one cell of the level become the children of one
// Bullet object. Contacts, rays and sweeps still name the collider that was
// touched: child i of a group is its members[i].

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_backend.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {

namespace {

// Side of a group's cell, m: small enough that a car's box overlaps only a
// few groups, large enough that a circuit has a few dozen of them.
constexpr float kGroupCell = 64.0f;
// Subtrees up to this many children are built bottom-up, the rest top-down.
constexpr int kChildTreeBottomUp = 16;

btTransform poseOf(const Transform& t) {
    return btTransform(toBt(t.rotation()), toBt(t.position()));
}

int cellOf(float v) {
    const float c = std::floor(v / kGroupCell);
    return std::isfinite(c) ? static_cast<int>(std::clamp(c, -1e6f, 1e6f)) : 0;
}

bool idBefore(const ColliderRecord* a, uint32_t id) {
    return a->id < id;
}

}  // namespace

void PhysicsBackend::setMergeStatics(bool merge) {
    if (merge == mergeStatics_) return;
    mergeStatics_ = merge;
    for (auto& c : colliders_) c->dirty = true;
    anyDirty_ = true;
}

bool PhysicsBackend::groupable(const ColliderRecord& c, ShapeKind kind) const {
    // Meshes and terrains keep their own objects: Bullet's compound takes
    // convex children best, and they are few and large anyway.
    const bool convex = kind == ShapeKind::Box || kind == ShapeKind::Sphere ||
                        kind == ShapeKind::Capsule || kind == ShapeKind::ConvexHull;
    if (!mergeStatics_ || !convex || c.keepApart || c.owner || !c.shape || c.component->isTrigger())
        return false;
    // A collider wider than a cell (a ground slab) keeps its own object:
    // in a group it would stretch the group's box over the whole level and
    // every ray and car there would walk the group's children.
    btVector3 lo, hi;
    c.shape->getAabb(btTransform(toBt(c.transform->rotation())) * c.shapeOffset, lo, hi);
    const btVector3 size = hi - lo;
    return size.x() <= kGroupCell && size.z() <= kGroupCell;
}

void PhysicsBackend::joinGroup(ColliderRecord& c) {
    const Vec3 at = c.transform->position();
    const int layer = c.gameObject->layer();
    const float friction = c.component->material().friction;
    const float restitution = c.component->material().bounciness;
    const int cx = cellOf(at.x), cz = cellOf(at.z);
    StaticGroup* group = nullptr;
    for (auto& g : groups_)
        if (g->cellX == cx && g->cellZ == cz && g->layer == layer && g->friction == friction &&
            g->restitution == restitution) {
            group = g.get();
            break;
        }
    if (!group) {
        auto g = std::make_unique<StaticGroup>();
        g->layer = layer;
        g->friction = friction;
        g->restitution = restitution;
        g->cellX = cx;
        g->cellZ = cz;
        g->tag.group = g.get();
        group = g.get();
        groups_.push_back(std::move(g));
    }
    auto& members = group->members;
    members.insert(std::lower_bound(members.begin(), members.end(), c.id, idBefore), &c);
    c.group = group;
    removeGroupObject(*group);
    group->dirty = true;
    groupsDirty_ = true;
    // Watched before its pose is kept: any later move is noticed.
    c.component->transform().watch();
    auto at2 = std::lower_bound(groupedObjects_.begin(), groupedObjects_.end(), c.id,
                                [](const OwnObject& e, uint32_t id) { return e.record->id < id; });
    groupedObjects_.insert(
        at2, OwnObject{&c, c.transform, c.transform->position(), c.transform->rotation(),
                       c.transform->changeCount(), c.gameObject, layer});
}

void PhysicsBackend::leaveGroup(ColliderRecord& c) {
    StaticGroup* group = c.group;
    if (!group) return;
    c.group = nullptr;
    auto& members = group->members;
    auto it = std::lower_bound(members.begin(), members.end(), c.id, idBefore);
    if (it != members.end() && *it == &c) members.erase(it);
    // Out of the world at once: the compound still points at the old shape.
    removeGroupObject(*group);
    group->dirty = true;
    groupsDirty_ = true;
    anyDirty_ = true;
    auto at = std::lower_bound(groupedObjects_.begin(), groupedObjects_.end(), c.id,
                               [](const OwnObject& e, uint32_t id) { return e.record->id < id; });
    if (at != groupedObjects_.end() && at->record == &c) groupedObjects_.erase(at);
}

void PhysicsBackend::removeGroupObject(StaticGroup& g) {
    if (!g.inWorld) return;
    dynamics_->removeCollisionObject(g.object.get());
    g.inWorld = false;
}

void PhysicsBackend::rebuildGroups() {
    groupsDirty_ = false;
    for (size_t i = 0; i < groups_.size();) {
        StaticGroup& g = *groups_[i];
        if (!g.dirty) {
            ++i;
            continue;
        }
        g.dirty = false;
        removeGroupObject(g);
        if (g.members.empty()) {
            groups_.erase(groups_.begin() + static_cast<long>(i));
            continue;
        }
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(g.members.size()));
        for (size_t k = 0; k < g.members.size(); ++k) {
            ColliderRecord& m = *g.members[k];
            m.childIndex = static_cast<int>(k);
            // The group sits at the origin, so a child's pose is the
            // collider's own world pose, exactly as its own object had it.
            compound->addChildShape(poseOf(*m.transform) * m.shapeOffset, m.shape.get());
        }
        if (btDbvt* tree = compound->getDynamicAabbTree())
            tree->optimizeTopDown(kChildTreeBottomUp);
        if (!g.object) g.object = std::make_unique<btCollisionObject>();
        btCollisionObject& o = *g.object;
        o.setCollisionShape(compound.get());
        g.compound = std::move(compound);
        o.setUserPointer(&g.tag);
        o.setCollisionFlags((o.getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE) |
                            btCollisionObject::CF_STATIC_OBJECT);
        o.setFriction(g.friction);
        o.setRestitution(g.restitution);
        o.setWorldTransform(btTransform::getIdentity());
        o.forceActivationState(ISLAND_SLEEPING);
        dynamics_->addCollisionObject(
            &o, btBroadphaseProxy::StaticFilter,
            btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        g.inWorld = true;
        staticTreeChanged();
        ++i;
    }
}

void PhysicsBackend::pushGroupedTransforms(bool watchedMoved) {
    // Nothing watched moved and no object changed layer: every piece is
    // where its group has it.
    const uint64_t layers = world_.layerChanges();
    if (!watchedMoved && layers == pushedLayers_) [[likely]]
        return;
    pushedLayers_ = layers;
    bool moved = false;
    for (OwnObject& e : groupedObjects_) {
        // A piece put on another layer belongs to another group.
        if (e.gameObject->layer() != e.layer) [[unlikely]] {
            e.record->dirty = true;
            moved = true;
            continue;
        }
        const Transform& t = *e.transform;
        if (t.changeCount() == e.seenChanges) [[likely]]
            continue;
        const Vec3 p = t.position();
        const Quat r = t.rotation();
        e.seenChanges = t.changeCount();
        if (p == e.lastPosition && r == e.lastRotation) continue;
        e.lastPosition = p;
        e.lastRotation = r;
        // It may now belong to another cell; its record is rebuilt below.
        e.record->dirty = true;
        moved = true;
    }
    if (!moved) return;
    anyDirty_ = true;
    sync();
}

}  // namespace engine::detail
