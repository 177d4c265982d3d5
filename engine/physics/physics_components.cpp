/*
 * Fills the shared ComponentRegistry with the physics component classes, each under a fixed
 * string. No static object here does this at load time; it happens when registerPhysicsComponents
 * is called.
 */
#include "engine/physics/physics_components.h"

#include "engine/core/component_registry.h"
#include "engine/physics/air_drag.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/convex_mesh_collider.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "engine/physics/terrain_collider.h"
#include "engine/physics/wheel_collider.h"

namespace engine {

void registerPhysicsComponents() {
    auto& r = ComponentRegistry::instance();
    // The string is independent of the C++ class name: renaming a class leaves it alone, while
    // editing the string changes what content must say.
    r.add<RigidBody>("RigidBody");
    r.add<BoxCollider>("BoxCollider");
    r.add<SphereCollider>("SphereCollider");
    r.add<CapsuleCollider>("CapsuleCollider");
    r.add<ConvexMeshCollider>("ConvexMeshCollider");
    r.add<MeshCollider>("MeshCollider");
    r.add<TerrainCollider>("TerrainCollider");
    r.add<WheelCollider>("WheelCollider");
    r.add<AirDrag>("AirDrag");
    r.add<ConfigurableJoint>("ConfigurableJoint");
    r.add<HingeJoint>("HingeJoint");
}

}  // namespace engine
