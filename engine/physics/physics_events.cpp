// Contact and trigger reports: gathered from Bullet's manifolds right after
// its step, compared with the last step's pairs, and raised into the
// components' hooks. The pair lists are reused, so a running scene
// allocates nothing here.

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_backend.h"
#include "engine/physics/rigid_body.h"

#include <algorithm>

namespace engine::detail {

namespace {

// Points this far apart still count as touching, m.
constexpr float kContactSlop = 0.005f;

// Resolves one side of a contact point to its collider. The child index counts only for shared
// objects; a group rejects one out of range with null, while a body falls back to its first part.
// A tag with neither collider nor group must have its body set.
ColliderRecord* recordFor(const ObjectTag* tag, int childIndex) {
    if (tag->collider) return tag->collider;
    if (tag->group) {
        const auto& members = tag->group->members;
        return childIndex >= 0 && childIndex < static_cast<int>(members.size())
                   ? members[childIndex]
                   : nullptr;
    }
    const auto& parts = tag->body->parts;
    if (parts.empty()) return nullptr;
    if (childIndex >= 0 && childIndex < static_cast<int>(parts.size())) return parts[childIndex];
    return parts[0];
}

// The lower id goes in the high half, so both argument orders give one key: (7, 3) and (3, 7) both
// become 3 * 2^32 + 7.
uint64_t pairKey(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}

/// The object that hears about a collider's contacts: its body's, or its own.
GameObject& receiverOf(const ColliderRecord& c) {
    return c.owner ? c.owner->component->gameObject() : c.component->gameObject();
}

// Hooks may change the component list, so it is walked by index and the size is checked again each
// turn. Components added by a hook lie past n and are not called this round.
template <class Fn>
void forEachHookTarget(GameObject& o, Fn&& fn) {
    const auto& comps = o.components();
    const size_t n = comps.size();
    for (size_t i = 0; i < n && i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (c->isActiveAndEnabled()) fn(*c);
    }
}

// Unlike contacts, a volume event reaches the collider's own object first and then the body's
// object, when that is a different one.
void raiseVolume(ColliderRecord& self, ColliderRecord& other, bool entered) {
    auto call = [&](Component& c) {
        if (entered)
            c.onVolumeEntered(*other.component);
        else
            c.onVolumeLeft(*other.component);
    };
    GameObject& own = self.component->gameObject();
    forEachHookTarget(own, call);
    GameObject& body = receiverOf(self);
    if (&body != &own) forEachHookTarget(body, call);
}

// Uses the velocities saved before the step, since the solver has already changed the current
// ones. With linear (0, 0, 10), angular (0, 2, 0) and a point 1 m along x from the centre of mass,
// the result is (0, 0, 8). No body in the world counts as standing still.
btVector3 velocityAt(const BodyRecord* b, const btVector3& point) {
    if (!b || !b->inWorld) return btVector3(0, 0, 0);
    return b->preLinear + b->preAngular.cross(point - b->body->getCenterOfMassPosition());
}

// Pairs are stored from a's side, so impulse and normals are negated when b is told. Needs at
// least one stored point, because points[0] is where the relative velocity is taken;
// dispatchEvents checks that.
void raiseContact(const PairState& p, bool began, bool forA) {
    ColliderRecord& self = forA ? *p.a : *p.b;
    ColliderRecord& other = forA ? *p.b : *p.a;
    const float sign = forA ? 1.0f : -1.0f;
    Collision col;
    col.collider = other.component;
    col.gameObject = &receiverOf(other);
    col.rigidBody = other.owner ? other.owner->component : nullptr;
    col.layer = other.component->gameObject().layer();
    col.thisCollider = self.component;
    col.impulse = toVec(p.impulseOnA) * sign;
    col.contactCount = p.contactCount;
    for (int i = 0; i < p.contactCount; ++i) {
        col.contacts[i] = p.points[i];
        col.contacts[i].normal *= sign;
    }
    btVector3 at = toBt(p.points[0].point);
    col.relativeVelocity = toVec(velocityAt(self.owner, at) - velocityAt(other.owner, at));
    forEachHookTarget(receiverOf(self), [&](Component& c) {
        if (began)
            c.onContactBegan(col);
        else
            c.onContactOngoing(col);
    });
}

}  // namespace

void PhysicsBackend::collectPairs() {
    current_.clear();
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        auto* tag0 = static_cast<const ObjectTag*>(o0->getUserPointer());
        auto* tag1 = static_cast<const ObjectTag*>(o1->getUserPointer());
        // A manifold alone is not enough: the pair must also pass the filter as it stands now.
        if (!tag0 || !tag1 || !pairAllowed(o0, o1)) continue;
        const bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
        // Contacts need something that moves by itself on one side.
        if (!trigger && o0->isStaticOrKinematicObject() && o1->isStaticOrKinematicObject())
            continue;
        for (int k = 0; k < n; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            // Distance is negative when the shapes overlap, so a gap of 0.004 m still counts and
            // one of 0.006 m does not.
            if (pt.getDistance() > kContactSlop) continue;
            ColliderRecord* c0 = recordFor(tag0, pt.m_index0);
            ColliderRecord* c1 = recordFor(tag1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const uint64_t key = pairKey(c0->id, c1->id);
            PairState* p = nullptr;
            // Points of one pair can be spread over several manifolds, so they are merged by key.
            // The pointer is looked up afresh for each point because emplace_back may move the
            // list.
            for (auto& s : current_)
                if (s.key == key) {
                    p = &s;
                    break;
                }
            if (!p) {
                p = &current_.emplace_back();
                p->key = key;
                p->a = c0->id < c1->id ? c0 : c1;
                p->b = c0->id < c1->id ? c1 : c0;
                p->trigger = trigger;
            }
            // Trigger pairs carry no impulse or points; one near enough point is all they need to
            // exist.
            if (trigger) continue;
            // Bullet's normal points from body1 towards body0.
            const btVector3 towardsA = p->a == c0 ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB;
            // Summed for each touching point, even those past kMaxContacts that are not stored
            // below.
            p->impulseOnA += towardsA * pt.getAppliedImpulse();
            if (p->contactCount < Collision::kMaxContacts) {
                ContactPoint& cp = p->points[p->contactCount++];
                cp.point = toVec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
                cp.normal = toVec(towardsA);
                cp.separation = pt.getDistance();
            }
        }
    }
    // dispatchEvents relies on this order, which also keeps the order of events independent of
    // Bullet's manifold order.
    std::sort(current_.begin(), current_.end(),
              [](const PairState& x, const PairState& y) { return x.key < y.key; });
}

void PhysicsBackend::dispatchEvents() {
    // Both lists are sorted by key: one walk finds new, kept and ended pairs.
    size_t pi = 0;
    // With previous keys 2, 5, 9 and current keys 5, 7: 2 has ended, 5 is kept, 7 is new, and 9 is
    // left for the loop after this one. Hooks run while references into both lists are held, so
    // neither list may change before the swap.
    for (const PairState& cur : current_) {
        while (pi < previous_.size() && previous_[pi].key < cur.key) {
            const PairState& gone = previous_[pi++];
            if (gone.trigger) {
                raiseVolume(*gone.a, *gone.b, false);
                raiseVolume(*gone.b, *gone.a, false);
            }
        }
        const bool began = !(pi < previous_.size() && previous_[pi].key == cur.key);
        if (!began) ++pi;
        // Triggers are told only on entering and leaving; solid contacts are told every step, but
        // their end raises nothing.
        if (cur.trigger) {
            if (began) {
                raiseVolume(*cur.a, *cur.b, true);
                raiseVolume(*cur.b, *cur.a, true);
            }
        } else if (cur.contactCount > 0) {
            raiseContact(cur, began, true);
            raiseContact(cur, began, false);
        }
    }
    for (; pi < previous_.size(); ++pi) {
        const PairState& gone = previous_[pi];
        if (gone.trigger) {
            raiseVolume(*gone.a, *gone.b, false);
            raiseVolume(*gone.b, *gone.a, false);
        }
    }
    // Swapping keeps the storage of both lists, and this step's pairs become the ones the next
    // step compares against.
    previous_.swap(current_);
    current_.clear();
}

void PhysicsBackend::forgetPairs(ColliderRecord& c, bool raiseLeft) {
    for (size_t i = 0; i < previous_.size();) {
        PairState& p = previous_[i];
        if (p.a != &c && p.b != &c) {
            ++i;
            continue;
        }
        // Copied first, because the erase moves later pairs into this slot. Erasing in place also
        // keeps the list sorted for dispatchEvents.
        PairState gone = p;
        previous_.erase(previous_.begin() + static_cast<long>(i));
        if (gone.trigger && raiseLeft) {
            raiseVolume(*gone.a, *gone.b, false);
            raiseVolume(*gone.b, *gone.a, false);
        }
    }
}

// Either object may be body0, so both orders are tested. Clearing drops the points but leaves the
// manifold in the dispatcher, so the count stays valid during the loop and collectPairs skips it
// as empty.
void PhysicsBackend::clearManifoldsBetween(const btCollisionObject* a, const btCollisionObject* b) {
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        if ((m->getBody0() == a && m->getBody1() == b) ||
            (m->getBody0() == b && m->getBody1() == a))
            m->clearManifold();
    }
}

}  // namespace engine::detail
