#pragma once
// Internal to engine/physics: the faces of box and hull shapes, worked out
// once per distinct shape. Bullet's own face finding runs about a thousand
// containment tests per shape, and a level has hundreds of equal barrier
// boxes; a shape whose corner points match one seen before gets a copy of
// that one's faces, which are the same numbers the tests would give.

#include <btBulletCollisionCommon.h>

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

namespace engine::detail {

class PolyhedronCache {
public:
    /// Gives `shape` its faces, as initializePolyhedralFeatures() would.
    void initialize(btPolyhedralConvexShape& shape);

    size_t size() const { return faces_.size(); }
    /// Shapes given a copy of faces found before.
    size_t hits() const { return hits_; }
    void clear() { faces_.clear(); }
    /// Off, every shape finds its own faces (and the cache is emptied).
    void setSharing(bool share);

    /// Distinct shapes kept; past it the cache starts over (dented hulls
    /// would otherwise add one each).
    static constexpr size_t kMaxShapes = 512;

private:
    struct Deleter {
        void operator()(btConvexPolyhedron* p) const;
    };
    std::unordered_map<std::string, std::unique_ptr<btConvexPolyhedron, Deleter>> faces_;
    std::string key_;  ///< scratch: the shape's points as bytes
    size_t hits_ = 0;
    bool sharing_ = true;
};

}  // namespace engine::detail
