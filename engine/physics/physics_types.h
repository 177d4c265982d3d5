#pragma once
// Small records the physics layer hands to game code: ray hits, contact
// reports, force modes and surface materials.

#include "engine/core/layers.h"
#include "engine/core/math.h"

#include <array>
#include <cstdint>

namespace engine {

class Collider;
class RigidBody;
class GameObject;
class Reflector;

/// How a force call changes the body: Force (N) and Acceleration (m/s²) act
/// over the step; Impulse (N·s) and VelocityChange (m/s) act at once.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

/// Kept for the renderer; the physics step itself never interpolates.
enum class Interpolation { None, Interpolate, Extrapolate };

struct PhysicsMaterial {
    float friction = 0.6f;    ///< Coulomb coefficient, 0..1+
    float bounciness = 0.0f;  ///< restitution, 0..1

    void reflect(Reflector& r);
};

struct RaycastHit {
    Vec3 point{0, 0, 0};   ///< m, world
    Vec3 normal{0, 1, 0};  ///< surface normal facing the ray
    float distance = 0;    ///< m from the ray origin
    Collider* collider = nullptr;
    RigidBody* rigidBody = nullptr;  ///< the body the collider is part of, if any
};

struct ContactPoint {
    Vec3 point{0, 0, 0};   ///< m, world
    Vec3 normal{0, 1, 0};  ///< points from the other collider towards this one
    float separation = 0;  ///< m, negative when overlapping
};

/// One contact between this object and another, as its hooks see it.
struct Collision {
    static constexpr int kMaxContacts = 8;

    Collider* collider = nullptr;      ///< the other collider
    GameObject* gameObject = nullptr;  ///< the other's body object, or its collider's
    RigidBody* rigidBody = nullptr;    ///< the other's body; null for static colliders
    int layer = 0;                     ///< the other collider's layer
    Collider* thisCollider = nullptr;  ///< which of our colliders touched
    Vec3 impulse{0, 0, 0};             ///< N·s this step, acting on this object
    Vec3 relativeVelocity{0, 0, 0};    ///< m/s, this minus the other, before the step
    std::array<ContactPoint, kMaxContacts> contacts{};
    int contactCount = 0;
};

}  // namespace engine

namespace engine {

/// A spring-damper, as the wheel suspension and the hinge spring use it.
struct JointSpring {
    float spring = 0;          ///< N/m (suspension) or N·m/rad (hinge)
    float damper = 0;          ///< N·s/m or N·m·s/rad
    float targetPosition = 0;  ///< suspension: 0 extended .. 1 compressed; hinge: degrees

    void reflect(Reflector& r);
};

}  // namespace engine
