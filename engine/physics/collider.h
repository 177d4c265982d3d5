#pragma once
// Base of every collider. A collider under a RigidBody (on its object or a
// child) is a part of that body; any other collider is static ground. The
// physics world builds the Bullet side lazily, at the next step or query,
// so fields can be set in any order after the component is added.

#include "engine/core/component.h"
#include "engine/physics/physics_types.h"

#include <vector>

namespace engine {

class RigidBody;
class TerrainCollider;

namespace detail {
struct ColliderRecord;
}

enum class ShapeKind { None, Box, Sphere, Capsule, ConvexHull, TriangleMesh, Heightfield };

/// What a collider looks like, in its object's local frame (unscaled).
struct ShapeDesc {
    ShapeKind kind = ShapeKind::None;
    Vec3 center{0, 0, 0};                            ///< m, local offset of the shape
    Vec3 size{1, 1, 1};                              ///< m, box edges
    float radius = 0.5f;                             ///< m, sphere and capsule
    float height = 2.0f;                             ///< m, capsule end to end
    int direction = 1;                               ///< capsule axis: 0 x, 1 y, 2 z
    const std::vector<Vec3>* points = nullptr;       ///< hull points or mesh vertices
    const std::vector<uint32_t>* indices = nullptr;  ///< mesh triangles
    const TerrainCollider* terrain = nullptr;
};

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger);
    const PhysicsMaterial& material() const { return material_; }
    void setMaterial(const PhysicsMaterial& m);

    /// The body this collider is a part of, if any.
    RigidBody* attachedRigidBody() const;

    void onCreated() override;
    void onRemoved() override;

    /// The shape to build; ShapeKind::None for colliders Bullet never sees.
    virtual void describeShape(ShapeDesc& out) const = 0;

    // Engine bookkeeping.
    detail::ColliderRecord* record() const { return record_; }
    void setRecord(detail::ColliderRecord* r) { record_ = r; }

protected:
    /// A field that changes the shape was set; rebuilt before the next step.
    void markShapeDirty();
    /// The fields every collider has; subclasses call it from reflect.
    void reflectCollider(Reflector& r);

private:
    detail::ColliderRecord* record_ = nullptr;
    PhysicsMaterial material_;
    bool isTrigger_ = false;
};

}  // namespace engine
