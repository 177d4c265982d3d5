/*
 * Finds the faces of a convex shape or copies them from an earlier shape with the same points.
 * initialize() turns the points into a byte key and looks it up in faces_; on a miss Bullet does
 * the work and a copy is stored. key_ and the table are shared without a lock, so calls must not
 * overlap.
 */
#include "engine/physics/polyhedron_cache.h"

#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>

#include <cstring>
#include <new>

namespace engine::detail {

// Pairs with btAlignedAlloc and placement new in initialize(); plain delete would not match them.
void PolyhedronCache::Deleter::operator()(btConvexPolyhedron* p) const {
    p->~btConvexPolyhedron();
    btAlignedFree(p);
}

void PolyhedronCache::setSharing(bool share) {
    sharing_ = share;
    if (!share) faces_.clear();
}

void PolyhedronCache::initialize(btPolyhedralConvexShape& shape) {
    if (!sharing_) {
        shape.initializePolyhedralFeatures();
        return;
    }
    // Bullet finds the faces from these points alone (no margin shift), so
    // equal points give equal faces.
    const int n = shape.getNumVertices();
    key_.resize(static_cast<size_t>(n) * 3 * sizeof(btScalar));
    char* out = key_.data();
    for (int i = 0; i < n; ++i) {
        btVector3 v;
        shape.getVertex(i, v);
        // Three of the four floats are copied: the unused w could differ between equal points.
        std::memcpy(out, v.m_floats, 3 * sizeof(btScalar));
        out += 3 * sizeof(btScalar);
    }
    if (auto it = faces_.find(key_); it != faces_.end()) {
        shape.setPolyhedralFeatures(*it->second);
        ++hits_;
        return;
    }
    shape.initializePolyhedralFeatures();
    const btConvexPolyhedron* made = shape.getConvexPolyhedron();
    if (!made) return;
    if (faces_.size() >= kMaxShapes) faces_.clear();
    void* mem = btAlignedAlloc(sizeof(btConvexPolyhedron), 16);
    faces_.emplace(
        key_, std::unique_ptr<btConvexPolyhedron, Deleter>(new (mem) btConvexPolyhedron(*made)));
}

}  // namespace engine::detail
