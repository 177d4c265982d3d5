/*
 * Keeps local position, rotation and scale as the stored values and derives the world matrix and
 * rotation from them on demand. Setters change local values and call markDirty(), which spreads
 * down to the children; a read through localToWorld() then rebuilds from the nearest clean
 * ancestor down. World setters convert into the parent's space first. Parents and children point
 * at each other with plain pointers, which setParent() keeps in step.
 */
#include "engine/core/transform.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

#include <algorithm>

namespace engine {

Transform::~Transform() = default;

void Transform::markDirty() {
    // A clean transform has clean ancestors, so a dirty one has a dirty
    // subtree and the walk can stop there.
    if (dirty_) return;
    dirty_ = true;
    // Counts only changes from clean to dirty: two moves with no read between them add one, so a
    // reader must read the pose to be told of the next move.
    ++changes_;
    if (watched_) [[unlikely]]
        noteWatchedMove();
    for (Transform* c : children_) c->markDirty();
}

void Transform::noteWatchedMove() const {
    if (World* w = world()) w->noteWatchedMove();
}

const Mat4& Transform::localToWorld() const {
    if (dirty_) {
        Mat4 local = trs(localPosition_, localRotation_, localScale_);
        if (parent_) {
            // The recursive call cleans the ancestors first, which keeps the rule that markDirty()
            // relies on.
            localToWorld_ = parent_->localToWorld() * local;
            worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
        } else {
            localToWorld_ = local;
            worldRotation_ = localRotation_;
        }
        dirty_ = false;
    }
    return localToWorld_;
}

Mat4 Transform::worldToLocal() const {
    return glm::inverse(localToWorld());
}

void Transform::setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    markDirty();
}
void Transform::setLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    markDirty();
}
void Transform::setLocalScale(const Vec3& s) {
    localScale_ = s;
    markDirty();
}

Vec3 Transform::position() const {
    return Vec3(localToWorld()[3]);
}

Quat Transform::rotation() const {
    localToWorld();
    return worldRotation_;
}

// Multiplies scales per axis and ignores the rotations between levels, so it is only approximate
// under uneven scale with turned children. Local (1,2,1) under (3,1,1) gives (3,2,1).
Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

void Transform::setPosition(const Vec3& p) {
    // With a root parent at (10,0,0), unrotated and scaled by 2, world (14,0,0) becomes local
    // (2,0,0).
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

void Transform::setRotation(const Quat& q) {
    setLocalRotation(parent_ ? rot::inverse(parent_->rotation()) * q : q);
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    if (parent_) {
        localPosition_ = parent_->inverseTransformPoint(p);
        localRotation_ = glm::normalize(rot::inverse(parent_->rotation()) * q);
    } else {
        localPosition_ = p;
        localRotation_ = glm::normalize(q);
    }
    markDirty();
}

Vec3 Transform::transformPoint(const Vec3& p) const {
    return Vec3(localToWorld() * Vec4(p, 1.0f));
}

Vec3 Transform::inverseTransformPoint(const Vec3& p) const {
    return Vec3(worldToLocal() * Vec4(p, 1.0f));
}

Vec3 Transform::transformDirection(const Vec3& d) const {
    return rotation() * d;
}

Vec3 Transform::inverseTransformDirection(const Vec3& d) const {
    return rot::inverse(rotation()) * d;
}

Vec3 Transform::transformVector(const Vec3& v) const {
    return Vec3(localToWorld() * Vec4(v, 0.0f));
}

Vec3 Transform::inverseTransformVector(const Vec3& v) const {
    return Vec3(worldToLocal() * Vec4(v, 0.0f));
}

void Transform::translate(const Vec3& delta, Space space) {
    // Self turns the offset but does not scale it: (0,0,1) moves by one world unit even at scale
    // 2.
    if (space == Space::Self)
        setPosition(position() + transformDirection(delta));
    else
        setPosition(position() + delta);
}

void Transform::rotate(const Vec3& eulerDegrees, Space space) {
    Quat q = rot::euler(eulerDegrees);
    // Multiplying on the right turns about the transform's own axes, on the left about the
    // world's.
    if (space == Space::Self)
        setLocalRotation(localRotation_ * q);
    else
        setRotation(q * rotation());
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    Quat q = rot::angleAxis(degrees, axis);
    setPositionAndRotation(point + q * (position() - point), q * rotation());
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 d = target - position();
    // A target within a millionth of a unit gives no usable direction, so the rotation stays.
    if (vec::sqrMagnitude(d) < 1e-12f) return;
    setRotation(rot::lookRotation(d, worldUp));
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent == this || (parent && parent->isChildOf(*this))) return;  // no cycles
    // Read before relinking, while the old parent still applies. This also leaves the transform
    // clean, so the later markDirty() is sure to walk the subtree.
    Vec3 p = position();
    Quat r = rotation();
    Vec3 s = lossyScale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        Vec3 ps = parent_ ? parent_->lossyScale() : vec::one;
        // A world scale of 6 under a parent scale of 3 becomes local 2; a zero parent axis keeps
        // the world value to avoid dividing by zero.
        localScale_ = Vec3(ps.x != 0 ? s.x / ps.x : s.x, ps.y != 0 ? s.y / ps.y : s.y,
                           ps.z != 0 ? s.z / ps.z : s.z);
        setPositionAndRotation(p, r);
    } else {
        markDirty();
    }
    gameObject().hierarchyChanged();
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // Clamped after the removal, so the index counts among the other siblings: with three
    // children, 9 becomes 2, the last place.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

bool Transform::isChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

Transform* Transform::find(std::string_view path) const {
    // Empty parts are skipped, so "A//B" equals "A/B" and an empty path gives this transform. Only
    // the first child with a matching name is followed; the search does not go back to a later one
    // of the same name.
    const Transform* t = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : t->children_)
            if (c->gameObject().name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
    }
    return const_cast<Transform*>(t);
}

}  // namespace engine
