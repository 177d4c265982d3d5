/*
 * Passes the public physics calls on to one PhysicsBackend, which does the work and holds the
 * state. What is added here is conversion to Bullet's vectors and checking of query input: rays
 * and sweeps go through rayEnds, and a direction or length it turns down counts as no hit.
 * physicsStep runs one backend step, and other code reaches the object through of().
 */
#include "engine/physics/physics_world.h"

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_backend.h"

namespace engine {

PhysicsWorld::PhysicsWorld(World& world)
    : backend_(std::make_unique<detail::PhysicsBackend>(world)) {}

// Defined here, where PhysicsBackend is a complete type; the header just declares it, and
// unique_ptr needs the full class to delete it.
PhysicsWorld::~PhysicsWorld() = default;

// Looks first, so a World gets one physics system however often it is asked for.
PhysicsWorld& PhysicsWorld::of(World& world) {
    if (auto* p = world.system<PhysicsWorld>()) return *p;
    return world.addSystem<PhysicsWorld>(world);
}

Vec3 PhysicsWorld::gravity() const {
    return backend_->gravity();
}

void PhysicsWorld::setGravity(const Vec3& g) {
    backend_->setGravity(g);
}

void PhysicsWorld::setLayerCollision(int layerA, int layerB, bool collide) {
    backend_->setLayerCollision(layerA, layerB, collide);
}

bool PhysicsWorld::layersCollide(int layerA, int layerB) const {
    return backend_->layersCollide(layerA, layerB);
}

void PhysicsWorld::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    backend_->ignoreCollision(a, b, ignore);
}

bool PhysicsWorld::collisionIgnored(const Collider& a, const Collider& b) const {
    return backend_->collisionIgnored(a, b);
}

void PhysicsWorld::setMergeStaticColliders(bool merge) {
    backend_->setMergeStatics(merge);
}

bool PhysicsWorld::mergeStaticColliders() const {
    return backend_->mergeStatics();
}

int PhysicsWorld::staticGroupCount() const {
    return backend_->staticGroupCount();
}

void PhysicsWorld::setShareShapeFaces(bool share) {
    backend_->polyhedra().setSharing(share);
}

size_t PhysicsWorld::sharedShapeFaces() const {
    return backend_->polyhedra().hits();
}

PhysicsWorld::BroadphaseStats PhysicsWorld::broadphaseStats() const {
    // m_sets[0] is Bullet's dynamic tree and m_sets[1] its fixed one; an object changes tree after
    // it has rested or moved.
    const btDbvtBroadphase& bp = backend_->broadphase();
    BroadphaseStats s;
    s.staticLeaves = bp.m_sets[1].m_leaves;
    s.staticDepth = btDbvt::maxdepth(bp.m_sets[1].m_root);
    s.movingLeaves = bp.m_sets[0].m_leaves;
    s.movingDepth = btDbvt::maxdepth(bp.m_sets[0].m_root);
    return s;
}

namespace {
// Turns origin, direction and length into the segment to cast along; from and to are not set on
// failure. Length 10 along (0,0,5) from the origin ends at (0,0,10), since the direction is
// normalized first.
bool rayEnds(const Vec3& origin, const Vec3& direction, float maxDistance, btVector3& from,
             btVector3& to) {
    Vec3 d = vec::normalized(direction);
    // The negated comparison also turns down a NaN length, which a test for maxDistance <= 0 would
    // let through.
    if (vec::sqrMagnitude(d) < 0.5f || !(maxDistance > 0)) return false;
    // An endless ray is cut at a distance far past any level.
    float reach = std::isfinite(maxDistance) ? maxDistance : 1e5f;
    from = detail::toBt(origin);
    to = detail::toBt(origin + d * reach);
    return true;
}
}  // namespace

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           RaycastHit& hit, LayerMask mask) {
    btVector3 from, to;
    if (!rayEnds(origin, direction, maxDistance, from, to)) return false;
    // The length passed on is measured from the segment, so for an infinite maxDistance the
    // backend gets a finite number, about 1e5.
    return backend_->raycast(from, to, mask.value, nullptr, hit, (to - from).length());
}

void PhysicsWorld::setWorkerThreads(int workers) {
    backend_->setWorkers(workers);
}

int PhysicsWorld::workerThreads() const {
    return backend_->workers();
}

void PhysicsWorld::gatherNear(const Vec3& lo, const Vec3& hi) {
    backend_->gatherNear(detail::toBt(lo), detail::toBt(hi));
}

bool PhysicsWorld::raycastNear(const Vec3& origin, const Vec3& direction, float maxDistance,
                               RaycastHit& hit, LayerMask mask) {
    btVector3 from, to;
    if (!rayEnds(origin, direction, maxDistance, from, to)) return false;
    return backend_->raycastNear(from, to, mask.value, nullptr, hit, (to - from).length());
}

int PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                             std::vector<RaycastHit>& hits, LayerMask mask) {
    btVector3 from, to;
    // Cleared before the check, so a refused ray does not leave the hits of an earlier call.
    hits.clear();
    if (!rayEnds(origin, direction, maxDistance, from, to)) return 0;
    return backend_->raycastAll(from, to, mask.value, hits, (to - from).length());
}

bool PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                              float maxDistance, RaycastHit& hit, LayerMask mask) {
    btVector3 from, to;
    if (!(radius > 0) || !rayEnds(origin, direction, maxDistance, from, to)) return false;
    return backend_->sphereCast(from, to, radius, mask.value, hit, (to - from).length());
}

uint64_t PhysicsWorld::stepCount() const {
    return backend_->stepCount();
}

void PhysicsWorld::physicsStep(World& /*world*/, float dt) {
    backend_->step(dt);
}

void PhysicsWorld::sceneUnloading(World& /*world*/) {
    // Objects of the old scene remove their own records as they go; nothing
    // else is kept per scene.
}

}  // namespace engine
