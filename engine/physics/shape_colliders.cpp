// The simple shapes: box, sphere, capsule, convex hull and triangle mesh.

#include "engine/core/reflect.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/convex_mesh_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/sphere_collider.h"

#include <algorithm>

namespace engine {

namespace {
// m: past this a shape is a broken file, and Bullet's trees lose their precision.
constexpr float kMaxColliderSize = 100000;
}  // namespace

// A negative component is folded to its magnitude, so (-2, 1, 3) is stored as (2, 1, 3).
void BoxCollider::setSize(const Vec3& s) {
    size_ = glm::abs(s);
    markShapeDirty();
}
void BoxCollider::setCenter(const Vec3& c) {
    center_ = c;
    markShapeDirty();
}
void BoxCollider::describeShape(ShapeDesc& out) const {
    out.kind = ShapeKind::Box;
    out.size = size_;
    out.center = center_;
}
void BoxCollider::reflect(Reflector& r) {
    r("size", size_, 0.0f, kMaxColliderSize);
    r("center", center_, -kMaxColliderSize, kMaxColliderSize);
    reflectCollider(r);
}

// Radii below a millimetre, zero and negatives included, are stored as 0.001 m, so a caller cannot
// shrink the sphere to a point.
void SphereCollider::setRadius(float radius) {
    radius_ = std::max(radius, 1e-3f);
    markShapeDirty();
}
void SphereCollider::setCenter(const Vec3& c) {
    center_ = c;
    markShapeDirty();
}
void SphereCollider::describeShape(ShapeDesc& out) const {
    out.kind = ShapeKind::Sphere;
    out.radius = radius_;
    out.center = center_;
}
void SphereCollider::reflect(Reflector& r) {
    r("radius", radius_, 0.0f, kMaxColliderSize);
    r("center", center_, -kMaxColliderSize, kMaxColliderSize);
    reflectCollider(r);
}

void CapsuleCollider::setRadius(float radius) {
    radius_ = std::max(radius, 1e-3f);
    markShapeDirty();
}
// Unlike the radius, the height may go down to exactly zero; negative values become zero.
void CapsuleCollider::setHeight(float h) {
    height_ = std::max(h, 0.0f);
    markShapeDirty();
}
// An axis out of range snaps to the nearest valid index: 5 is kept as 2, -1 as 0.
void CapsuleCollider::setDirection(int axis) {
    direction_ = std::clamp(axis, 0, 2);
    markShapeDirty();
}
void CapsuleCollider::setCenter(const Vec3& c) {
    center_ = c;
    markShapeDirty();
}
void CapsuleCollider::describeShape(ShapeDesc& out) const {
    out.kind = ShapeKind::Capsule;
    out.radius = radius_;
    out.height = height_;
    out.direction = direction_;
    out.center = center_;
}
void CapsuleCollider::reflect(Reflector& r) {
    r("radius", radius_, 0.0f, kMaxColliderSize);
    r("height", height_, 0.0f, kMaxColliderSize);
    r("direction", direction_);
    r("center", center_, -kMaxColliderSize, kMaxColliderSize);
    // The reflector gets no range for this field, so a loaded value is brought into 0..2 here, by
    // the same rule as in setDirection.
    direction_ = std::clamp(direction_, 0, 2);
    reflectCollider(r);
}

// Taken by value and moved on, so a caller that moves its vector in hands over the buffer without
// a copy.
void ConvexMeshCollider::setPoints(std::vector<Vec3> points) {
    points_ = std::move(points);
    markShapeDirty();
}
// Copies into the existing buffer, which is reallocated only when the new points exceed its
// capacity.
void ConvexMeshCollider::updatePoints(const std::vector<Vec3>& points) {
    points_.assign(points.begin(), points.end());
    markShapeDirty();
}
void ConvexMeshCollider::describeShape(ShapeDesc& out) const {
    out.kind = ShapeKind::ConvexHull;
    // Lends the member vector instead of copying it, so the description must not outlive this
    // collider and shows whatever is stored here later.
    out.points = &points_;
}
void ConvexMeshCollider::reflect(Reflector& r) {
    r("points", points_);
    reflectCollider(r);
}

void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    markShapeDirty();
}
// The indices stay as they are, so the new vertices must keep the old order: index 7 still picks
// the eighth one.
void MeshCollider::updateVertices(const std::vector<Vec3>& vertices) {
    vertices_.assign(vertices.begin(), vertices.end());
    markShapeDirty();
}
void MeshCollider::describeShape(ShapeDesc& out) const {
    out.kind = ShapeKind::TriangleMesh;
    out.points = &vertices_;
    out.indices = &indices_;
}
void MeshCollider::reflect(Reflector& r) {
    r("vertices", vertices_);
    r("indices", indices_);
    reflectCollider(r);
}

}  // namespace engine
