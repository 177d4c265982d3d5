#pragma once
// The world's physics: owns the Bullet world, steps it once per fixed step
// with no internal sub-stepping, keeps transforms and bodies in step both
// ways, runs the wheel models, and raises contact, trigger and joint-break
// hooks right after the step. Added to a World the first time a body,
// collider or joint asks for it.
//
// One physics step:
//   build or rebuild whatever changed; notice colliders switched on or off
//   push moved transforms of static, kinematic and teleported bodies
//   wheel models (ray, sub-steps, impulses)
//   Bullet step
//   copy moving bodies back to their transforms
//   joint breaks, then trigger and contact hooks

#include "engine/core/layers.h"
#include "engine/core/world_system.h"
#include "engine/physics/physics_types.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class World;

namespace detail {
class PhysicsBackend;
}

class PhysicsWorld : public WorldSystem {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    /// The world's physics, added on first use.
    static PhysicsWorld& of(World& world);

    Vec3 gravity() const;
    void setGravity(const Vec3& g);  ///< m/s²

    /// Whether colliders on the two layers meet; all pairs do by default.
    void setLayerCollision(int layerA, int layerB, bool collide);
    bool layersCollide(int layerA, int layerB) const;
    /// Keeps two colliders from meeting. Colliders that are parts of bodies
    /// act for their whole body: the two bodies stop meeting.
    void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool collisionIgnored(const Collider& a, const Collider& b) const;

    /// Nearest hit along the ray; triggers are never hit.
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                 LayerMask mask = LayerMask::all());
    /// For several rays in one neighbourhood (a car's look-ahead fan): the
    /// broadphase is walked once for the box lo..hi, then raycastNear casts
    /// one ray of the batch. A ray lying inside the box hits exactly what
    /// raycast would, bit for bit. The batch lasts until the next query of
    /// this kind or the next physics step, whichever comes first.
    void gatherNear(const Vec3& lo, const Vec3& hi);
    bool raycastNear(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                     LayerMask mask = LayerMask::all());
    /// Every hit along the ray, nearest first; returns the count.
    int raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                   std::vector<RaycastHit>& hits, LayerMask mask = LayerMask::all());
    /// A sphere swept along the ray; the nearest hit.
    bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                    RaycastHit& hit, LayerMask mask = LayerMask::all());

    /// Static colliders of one layer and material close to each other share
    /// one Bullet object, so a level of thousands of pieces costs Bullet's
    /// per-object passes a few dozen. Contacts, rays and sweeps still name
    /// the collider touched. On by default.
    void setMergeStaticColliders(bool merge);
    bool mergeStaticColliders() const;
    /// Shared objects the static colliders are merged into.
    int staticGroupCount() const;
    /// Boxes and hulls with the same corner points share one finding of
    /// their faces (Bullet's is slow: a level's hundreds of equal barriers
    /// took a third of its load). The faces are the same either way. On by
    /// default; shapes made from now on follow the setting.
    void setShareShapeFaces(bool share);
    /// Shapes that took their faces from an equal one made before.
    size_t sharedShapeFaces() const;

    /// Steps taken so far.
    uint64_t stepCount() const;

    /// Threads beside the stepping one that share the cars' wheel work
    /// (rays and tyres, car by car). 0 does it all on the stepping thread.
    /// A new world takes VANDREL_PHYSICS_WORKERS when set (a number, or
    /// auto: one fewer than the device's cores, at most 3), else 0: so far
    /// workers save little time for much more processor time. Results are
    /// the same bits for any count. Not from inside a physics hook.
    void setWorkerThreads(int workers);
    int workerThreads() const;

    /// Shape of the broadphase's two trees, for tests and benchmarks: every
    /// ray and every moving body walks them.
    struct BroadphaseStats {
        int staticLeaves = 0;  ///< objects that stood still, static colliders among them
        int staticDepth = 0;
        int movingLeaves = 0;
        int movingDepth = 0;
    };
    BroadphaseStats broadphaseStats() const;

    void physicsStep(World& world, float dt) override;
    void sceneUnloading(World& world) override;

    detail::PhysicsBackend& backend() { return *backend_; }

private:
    std::unique_ptr<detail::PhysicsBackend> backend_;
};

}  // namespace engine
