#pragma once
// Internal to engine/physics: the Bullet side of the physics world. Only
// this folder's sources include it; game code sees the components only.
//
// Every component gets a record here when it is created. Records are built
// into Bullet objects lazily (sync), so fields may be set in any order.
// A collider under a live RigidBody is a child shape of that body's
// compound (or, for triggers, its own object moved with the body); any other
// collider is a static object of its own.

#include "engine/core/layers.h"
#include "engine/core/worker_pool.h"
#include "engine/physics/dynamics_world.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/polyhedron_cache.h"

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class World;
class GameObject;
class Transform;
class Collider;
class RigidBody;
class Joint;
class WheelCollider;
struct WheelPoseInputs;
enum class ShapeKind;
}  // namespace engine

namespace engine::detail {

inline btVector3 toBt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 toVec(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion toBt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat toQuat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

struct BodyRecord;
class PhysicsBackend;
struct ColliderRecord;
struct StaticGroup;

/// What a Bullet collision object stands for; its user pointer.
struct ObjectTag {
    BodyRecord* body = nullptr;          ///< a body's compound object
    ColliderRecord* collider = nullptr;  ///< a collider's own object
    StaticGroup* group = nullptr;        ///< static colliders sharing one compound object
};

struct ColliderRecord {
    Collider* component = nullptr;
    GameObject* gameObject = nullptr;  ///< the component's, fixed for its life
    const Transform* transform = nullptr;
    uint32_t id = 0;
    bool live = false;  ///< active and enabled at the last poll
    bool dirty = true;
    bool isWheel = false;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btCollisionObject> object;  ///< static colliders and triggers
    bool inWorld = false;
    ObjectTag tag;
    BodyRecord* owner = nullptr;  ///< the body it is a part or trigger of
    int childIndex = -1;
    btTransform shapeOffset;       ///< shape pose in the collider's object frame (scaled centre)
    btTransform local;             ///< own objects under a body: pose in the body's frame
    StaticGroup* group = nullptr;  ///< the shared static object it is a child of
    bool keepApart = false;        ///< in an ignored pair: keeps an object of its own
};

/// Static colliders of one layer and material within one cell of the level,
/// as the children of one compound object. Bullet walks every object in the
/// world several times a step; a circuit's barrier pieces then count as a
/// few dozen objects instead of thousands. Child i is members[i].
struct StaticGroup {
    int layer = 0;
    float friction = 0;
    float restitution = 0;
    int cellX = 0, cellZ = 0;
    std::vector<ColliderRecord*> members;  ///< in record id order
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCollisionObject> object;  ///< at the world origin
    ObjectTag tag;
    bool inWorld = false;
    bool dirty = false;
};

/// A collider's own object in the Bullet world, in a dense list walked every
/// step; the pose is the static collider's at its last push.
struct OwnObject {
    ColliderRecord* record = nullptr;
    const Transform* transform = nullptr;
    Vec3 lastPosition{0, 0, 0};
    Quat lastRotation{1, 0, 0, 0};
    uint32_t seenChanges = 0;                ///< the transform's change count at that push
    const GameObject* gameObject = nullptr;  ///< grouped colliders: the owner, for its layer
    int layer = 0;                           ///< grouped colliders: the layer of its group
};

struct WheelLocal {
    WheelCollider* wheel = nullptr;
    btVector3 mount;        ///< centre at full compression, body frame
    btVector3 up;           ///< suspension axis, body frame
    btVector3 forward;      ///< rolling direction unsteered, body frame
    btQuaternion rotation;  ///< the wheel object's rotation in the body frame
    // Sine and cosine of half the last steer angle: most wheels never steer
    // and the rest hold an angle for many steps.
    uint32_t steerBits = 0;  ///< the angle's bits, 0 degrees to start
    float steerHalfSin = 0;
    float steerHalfCos = 1;
};

struct VehicleRecord {
    static constexpr int kMaxWheels = 16;
    std::vector<WheelLocal> wheels;
    float speedThreshold = 5.0f;  ///< m/s
    int stepsBelow = 5;
    int stepsAbove = 1;
};

struct BodyRecord {
    RigidBody* component = nullptr;
    /// The backend that made the record, so a body's accessors reach it
    /// without looking the world's physics up by type on every call.
    PhysicsBackend* backend = nullptr;
    uint32_t id = 0;
    bool live = false;
    bool dirty = true;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    bool inWorld = false;
    btTransform comLocal;         ///< Bullet's body frame in the object's frame
    btTransform comLocalInverse;  ///< comLocal.inverse(), for the pull after every step
    std::vector<ColliderRecord*> parts;
    std::vector<ColliderRecord*> triggers;
    VehicleRecord vehicle;
    ObjectTag tag;
    Vec3 lastPosition{0, 0, 0};
    Quat lastRotation{1, 0, 0, 0};
    uint32_t seenChanges = 0;      ///< the transform's change count when last read
    btVector3 preLinear{0, 0, 0};  ///< velocity before this step, for contact reports
    btVector3 preAngular{0, 0, 0};
    bool hasMoveTarget = false;
    btTransform moveTarget;  ///< object pose wanted by movePosition/moveRotation
};

struct JointRecord {
    Joint* component = nullptr;
    uint32_t id = 0;
    bool live = false;
    bool dirty = true;
    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
    btJointFeedback feedback;
    BodyRecord* bodyA = nullptr;
    BodyRecord* bodyB = nullptr;
    btTransform anchorInA;  ///< joint frame in A's Bullet frame
};

/// A touching pair of colliders this step; a is the lower id.
struct PairState {
    ColliderRecord* a = nullptr;
    ColliderRecord* b = nullptr;
    uint64_t key = 0;
    bool trigger = false;
    btVector3 impulseOnA{0, 0, 0};
    int contactCount = 0;
    ContactPoint points[Collision::kMaxContacts];  ///< normals towards a
};

/// One thread's scratch for gatherNear and raycastNear, so several threads
/// can cast rays at once; a cache line of its own, so they do not slow
/// each other down.
struct alignas(64) RayScratch {
    std::vector<const btDbvtNode*> near;                 ///< leaves found by gatherNear
    std::vector<const btDbvtNode*> nearStack;            ///< gatherNear's tree walks; only grows
    btAlignedObjectArray<const btDbvtNode*> groupStack;  ///< ray walks inside static groups
    /// Children of the static groups in `near` that touch the box: those of
    /// near[i] are children[childFirst[i]] up to children[childFirst[i + 1]].
    std::vector<const btDbvtNode*> children;
    std::vector<uint32_t> childFirst;
};

/// What one car's wheel pass leaves to be applied in body order: the
/// impulses on its own body and on movable bodies under its wheels.
struct alignas(64) WheelPass {
    struct GroundPush {
        btRigidBody* ground = nullptr;
        btVector3 impulse;  ///< on the ground body
        btVector3 point;    ///< where, world
    };
    btVector3 linear{0, 0, 0};
    btVector3 angular{0, 0, 0};
    int pushCount = 0;
    std::array<GroundPush, VehicleRecord::kMaxWheels> pushes;
};

class PhysicsBackend {
public:
    explicit PhysicsBackend(World& world);
    ~PhysicsBackend();

    World& world() { return world_; }
    btDiscreteDynamicsWorld& dynamics() { return *dynamics_; }
    uint64_t stepCount() const { return steps_; }

    // Records.
    void addBody(RigidBody& body);
    void removeBody(RigidBody& body);
    void addCollider(Collider& collider);
    void removeCollider(Collider& collider);
    void addJoint(Joint& joint);
    void removeJoint(Joint& joint);
    void markDirty() { anyDirty_ = true; }
    /// Builds whatever changed; cheap when nothing did.
    void sync();
    /// The broadphase, for the statistics of its trees.
    const btDbvtBroadphase& broadphase() const { return *broadphase_; }
    /// Whether close static colliders of one layer and material share one
    /// Bullet object; on by default. Changing it rebuilds every collider.
    void setMergeStatics(bool merge);
    bool mergeStatics() const { return mergeStatics_; }
    int staticGroupCount() const { return static_cast<int>(groups_.size()); }
    PolyhedronCache& polyhedra() { return polyhedra_; }
    const PolyhedronCache& polyhedra() const { return polyhedra_; }
    /// A body's Bullet object, built if needed; null when it has none.
    btRigidBody* bulletBody(const RigidBody& body);
    /// The same for a record of this backend's, without looking it up
    /// again: a body's accessors ask for it many times a step.
    btRigidBody* bulletBody(BodyRecord& record) {
        if (anyDirty_) sync();
        return record.inWorld ? record.body.get() : nullptr;
    }

    void step(float dt);
    void clear();

    // Filtering.
    void setLayerCollision(int a, int b, bool collide);
    bool layersCollide(int a, int b) const { return (matrix_[a & 31] >> (b & 31)) & 1u; }
    uint32_t layerRow(int layer) const { return matrix_[layer & 31]; }
    void ignoreCollision(Collider& a, Collider& b, bool ignore);
    bool collisionIgnored(const Collider& a, const Collider& b) const;
    bool pairAllowed(const btCollisionObject* a, const btCollisionObject* b) const;
    /// Marks the colliders on `rb`'s object and below it for a rebuild.
    void markCollidersUnder(const RigidBody& rb);

    // Queries.
    /// Which collider a hit on `object` means; shape part is the compound child.
    Collider* colliderFor(const btCollisionObject* object, int childIndex) const;
    RigidBody* bodyFor(const btCollisionObject* object) const;
    bool raycast(const btVector3& from, const btVector3& to, uint32_t mask,
                 const btCollisionObject* ignore, RaycastHit& hit, float length);
    /// Gathers the broadphase's objects whose boxes touch lo..hi, in the
    /// order a ray walk of the broadphase meets them: one walk of the trees
    /// for several short rays, such as a car's wheels.
    void gatherNear(const btVector3& lo, const btVector3& hi);
    /// raycast over the objects of the last gatherNear; for a ray inside its
    /// box the same hit, bit for bit, as raycast.
    bool raycastNear(const btVector3& from, const btVector3& to, uint32_t mask,
                     const btCollisionObject* ignore, RaycastHit& hit, float length);
    /// The same two on a thread's own scratch; safe to call from several
    /// threads at once while nothing changes the world (the wheel pass).
    void gatherNear(const btVector3& lo, const btVector3& hi, RayScratch& scratch) const;
    bool raycastNear(const btVector3& from, const btVector3& to, uint32_t mask,
                     const btCollisionObject* ignore, RaycastHit& hit, float length,
                     RayScratch& scratch) const;
    int raycastAll(const btVector3& from, const btVector3& to, uint32_t mask,
                   std::vector<RaycastHit>& hits, float length);
    bool sphereCast(const btVector3& from, const btVector3& to, float radius, uint32_t mask,
                    RaycastHit& hit, float length);

    Vec3 gravity() const { return gravity_; }
    void setGravity(const Vec3& g);

    /// Threads beside the stepping one that share the cars' wheel work;
    /// 0 does it all on the stepping thread. Results are the same bits for
    /// any count.
    void setWorkers(int workers);
    int workers() const { return pool_.workers(); }
    /// The count a new world starts with: VANDREL_PHYSICS_WORKERS when set
    /// (a number, or auto for what the cores suggest), else none.
    static int workersFromEnvironment();

private:
    void pollLiveness();
    void rebuildCollider(ColliderRecord& c);
    void rebuildBody(BodyRecord& b);
    void rebuildJoint(JointRecord& j);
    void detachOwnObject(ColliderRecord& c);
    bool groupable(const ColliderRecord& c, ShapeKind kind) const;
    void joinGroup(ColliderRecord& c);
    void leaveGroup(ColliderRecord& c);
    void removeGroupObject(StaticGroup& g);
    void rebuildGroups();
    /// Grouped colliders moved or put on another layer: their groups are
    /// rebuilt. `watchedMoved`: a watched transform moved since the last push.
    void pushGroupedTransforms(bool watchedMoved);
    void attachOwnObject(ColliderRecord& c);
    void removeBodyFromWorld(BodyRecord& b);
    void dropJoint(JointRecord& j);
    BodyRecord* ownerFor(const Collider& c) const;
    void buildVehicle(BodyRecord& b);
    void pushTransforms(float dt);
    /// Every car's wheels: rays and tyres per car on the pool, reading the
    /// world as it stands; then the impulses, in body order.
    void stepWheels(float dt);
    void pullTransforms();
    void checkJointBreaks(float dt);
    void collectPairs();
    void dispatchEvents();
    /// The collider stopped taking part: triggers it was in are left, contacts forgotten.
    void forgetPairs(ColliderRecord& c, bool raiseLeft);
    void clearManifoldsBetween(const btCollisionObject* a, const btCollisionObject* b);
    /// A static object was added: the static tree wants a rebuild.
    void staticTreeChanged();
    /// Rebuilds the broadphase's static tree once the changed objects are in it.
    void optimizeStaticTree();

    World& world_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<DynamicsWorld> dynamics_;
    std::unique_ptr<btRigidBody> fixedBody_;
    std::unique_ptr<btCollisionShape> fixedShape_;

    std::vector<std::unique_ptr<BodyRecord>> bodies_;
    std::vector<std::unique_ptr<ColliderRecord>> colliders_;
    std::vector<std::unique_ptr<JointRecord>> joints_;
    // Colliders' own objects in the world, each list in record id order (the
    // order colliders_ has) so pushes happen in the same order as a walk of
    // every record would make them.
    std::vector<OwnObject> staticObjects_;
    std::vector<OwnObject> bodyTriggers_;
    std::vector<OwnObject> groupedObjects_;  ///< colliders inside static groups, in id order
    std::vector<std::unique_ptr<StaticGroup>> groups_;
    PolyhedronCache polyhedra_;
    bool mergeStatics_ = true;
    bool groupsDirty_ = false;
    uint32_t nextId_ = 1;
    bool anyDirty_ = false;
    bool dispatching_ = false;  ///< hooks are running; pair lists must not change
    uint64_t steps_ = 0;
    uint64_t polledLiveness_ = ~uint64_t{0};  ///< the world's liveness count at the last poll
    uint64_t pushedMoves_ = ~uint64_t{0};     ///< the world's watched moves at the last push
    uint64_t pushedLayers_ = ~uint64_t{0};    ///< the world's layer changes at the last push
    bool staticTreeStale_ = false;
    uint64_t staticTreeDue_ = 0;  ///< step after which the changed objects are in the static tree
    Vec3 gravity_{0, -9.81f, 0};

    uint32_t matrix_[32];
    struct IgnoredPair {
        ColliderRecord* a;
        ColliderRecord* b;
    };
    std::vector<IgnoredPair> ignored_;

    // Per-step scratch, kept between steps so a running scene allocates nothing.
    std::vector<PairState> current_;
    std::vector<PairState> previous_;
    std::vector<JointRecord*> brokenScratch_;
    /// Part masses while a body is rebuilt (a part of a car breaking off).
    std::vector<btScalar> partMasses_;

public:
    /// The node stack of ray walks inside static groups, kept so a ray allocates nothing.
    btAlignedObjectArray<const btDbvtNode*> groupRayStack;

private:
    RayScratch batch_;  ///< what the last gatherNear without a scratch found

    WorkerPool pool_;
    std::vector<BodyRecord*> wheeled_;  ///< bodies whose wheels step, in body order
    std::vector<WheelPass> wheelPasses_;
    std::vector<RayScratch> rayScratch_;  ///< one per pool thread
};

/// The wheel model of every body with wheels; runs before Bullet's step.
class VehicleSolver {
public:
    /// The car's own share of the wheel step: rays, sub-steps and rest hold.
    /// Reads the world, writes only the car's wheels and `out`, so cars may
    /// run at once.
    static void solve(const PhysicsBackend& backend, BodyRecord& body, float dt,
                      RayScratch& scratch, WheelPass& out);
    /// Two cars at once, each to the bits it gets alone: one car's
    /// sub-steps wait on each other, and the other's fill those waits.
    static void solve(const PhysicsBackend& backend, BodyRecord& a, BodyRecord& b, float dt,
                      RayScratch& scratch, WheelPass& outA, WheelPass& outB);
    /// The rest of the wheel step, car by car in body order: the pass's
    /// impulses to the bodies.
    static void apply(BodyRecord& body, const WheelPass& pass);
    /// Shares of the body's mass each wheel carries, balanced about the centre of mass.
    static void computeSprungMasses(BodyRecord& body);
    /// Keeps what each wheel's pose is made of now; WheelCollider::getWorldPose
    /// works the pose out from it when asked. The wheels' frames in the body
    /// are kept once, when the body is built (keepPoseFrames).
    static void updatePoses(BodyRecord& body);
    /// The part of the pose's inputs that stays while the body does: each
    /// wheel's mount, axis and rotation in the body frame.
    static void keepPoseFrames(BodyRecord& body);
    /// A wheel's centre and rotation, world, from what updatePoses kept.
    static void poseFrom(const WheelPoseInputs& in, Vec3& position, Quat& rotation);
    /// The wheel's steer rotation about `up` (body up in the world), as
    /// btQuaternion(up, angle) would build it.
    static btQuaternion steerRotation(WheelLocal& wheel, const btVector3& up, float degrees);

private:
    struct Working;
    /// Rays and the wheels into lanes.
    static void begin(const PhysicsBackend& backend, BodyRecord& body, float dt,
                      RayScratch& scratch, Working& car);
    /// After the sub-steps: the wheels' state, the rest hold and `out`.
    static void finish(BodyRecord& body, float dt, Working& car, WheelPass& out);
};

}  // namespace engine::detail
