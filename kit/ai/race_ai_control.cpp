#include "kit/ai/race_ai_control.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "kit/ai/ai_driving.h"
#include "kit/ai/race_ai_config_asset.h"
#include "kit/core/extensions.h"
#include "kit/vehicle/car_controller.h"

#include <array>
#include <limits>

namespace Torvek {

using engine::Vec3;

namespace {

// Sideways gap beyond the two cars' widths before a car ahead counts as
// passable, m.
constexpr float kPassingMargin = 0.4f;
// Braking the driver plans with to fall in behind a car it cannot pass,
// m/s²: about half of what the cars' brakes give, so there is some in hand.
constexpr float kFollowBrake = 5.0f;
// Below this speed a car held up behind another waits without pedals, m/s.
constexpr float kWaitSpeed = 1.0f;
// Deceleration the driver counts on to stop for a car standing in its way,
// m/s²: under the ≈ 9 m/s² the cars make from 100 km/h, for some in hand.
constexpr float kStopBrake = 7.0f;
// Room left beyond that braking distance, m.
constexpr float kStopMargin = 8.0f;
// A car seen that far ahead counts when slower than this share of the own
// speed: standing, crawling or crashed.
constexpr float kSlowShare = 0.5f;
// Longest the stopping sight gets, m, however fast the car.
constexpr float kMaxStopSight = 200.0f;
// Room around the rays' box, m, for the rounding between the ray ends
// worked out here and those the physics works out.
constexpr float kGatherPad = 0.05f;

}  // namespace

template <size_t N>
void RaceAIControl::GatherAround(engine::PhysicsWorld& physics, const std::array<Ray, N>& rays) {
    // The rays of one update start close together and fan out ahead, so
    // one walk of the broadphase over the box they span serves them all.
    // Their directions are unit vectors turned with the car, so the ends
    // are off by far less than the pad without normalising them again.
    Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const Ray& r : rays)
        for (const Vec3& end : {r.Origin, r.Origin + r.Direction * r.Length}) {
            lo = glm::min(lo, end);
            hi = glm::max(hi, end);
        }
    physics.gatherNear(lo - Vec3(kGatherPad), hi + Vec3(kGatherPad));
}

void RaceAIControl::onFirstFrame() {
    if (!PositioningSetUp()) return;
    auto* asset = dynamic_cast<GameBalance::RaceAIConfigAsset*>(AIConfigAsset.get());
    raceAiConfig_ = asset ? asset->RaceAIConfig : ::Torvek::RaceAIConfig{};

    const CarController* car = Car();
    const engine::Aabb bounds = car ? car->Bounds() : engine::Aabb{};
    const Vec3 c = bounds.empty() ? Vec3(0) : bounds.center();
    const Vec3 s = bounds.empty() ? Vec3(0) : bounds.size();
    const float h = HitPointHeight();
    mainHitPoints_[0] = Vec3(-(s.x / 2 + OffsetForMainHitPoints()), h, s.z / 2);
    mainHitPoints_[1] = Vec3(s.x / 2 + OffsetForMainHitPoints(), h, s.z / 2);
    mainHitPoints_[2] = Vec3(c.x, h, s.z / 2 + 1);
    additionalHitPoints_[0] = Vec3(-(s.x / 2 + OffsetForAdditionalHitPoints()), h, -s.z / 2);
    additionalHitPoints_[1] = Vec3(s.x / 2 + OffsetForAdditionalHitPoints(), h, -s.z / 2);
    // The rays turn inwards by how far out they start.
    for (int i = 0; i < 3; ++i)
        mainHitDirections_[i] = engine::vec::normalized(
            Vec3(-mainHitPoints_[i].x * OffsetForMainHitDirections(), 0, ObstacleHitDistance()));
    setUp_ = true;
}

void RaceAIControl::onPhysicsStep() {
    if (!setUp_ || !Car() || !BeginRouteStep(true)) return;
    ForwardMove();
    UpdateMainHits();
    UpdateAdditionalHits();
}

void RaceAIControl::ForwardMove() {
    CarController& car = *Car();
    const engine::Transform& t = transform();
    const float v = car.CurrentSpeed();
    // The car's pose inverted once for the step's three or four points, and
    // for the stopping sight's while the car stays where it is now.
    frame_ = FlatFrame(t);
    frameChanges_ = t.changeCount();
    frameKept_ = true;
    const auto local = [this](const Vec3& p) { return frame_.toLocal(p); };

    LookAhead(v);

    const float a = AIDriving::SignedAngleFlat(local(turnPredictionPoint_.Position));
    const float k = AIDriving::TurnFactor(a, LookAngleSppedFactor());
    float target = AIDriving::TargetSpeed(k, MinSpeed(), speedLimit_, MaxSpeed());
    engine::RigidBody* const ahead = aheadRb_.get();
    if (ahead) {
        const float u = engine::vec::magnitude(ahead->velocity());
        target = AIDriving::RaceAheadAim(target, u, Aggressiveness(), distanceToAheadCollider_,
                                         ObstacleHitDistance());
        // Still right behind it: no room to pass yet, so never close in
        // faster than the brakes can match its speed.
        const Vec3 behind = local(ahead->worldCenterOfMass());
        const float width = 2 * car.Bounds().extents().x + kPassingMargin;
        if (behind.z > 0 && std::abs(behind.x) < width) {
            target = AIDriving::BlockedAheadAim(target, u, distanceToAheadCollider_, kFollowBrake);
            // Held up at a crawl: wait off the pedals, which is not being stuck.
            if (v < kWaitSpeed) target = std::max(target, v);
        }
    }
    // A slow car seen further along the line than the front rays reach:
    // slow in time to stop behind it. Traffic moving at a good share of the
    // own speed is left to the front rays and the passing rules.
    engine::RigidBody* seen = stopSightRb_.get();
    const float u = seen ? engine::vec::magnitude(seen->velocity()) : 0.0f;
    if (seen && u < kSlowShare * v) {
        const float since = GameTime() - lastMainHitsTime_;
        const float d = stopSightDistance_ - std::max(v - u, 0.0f) * since;
        target = AIDriving::BlockedAheadAim(target, u, d, kStopBrake);
    }
    SetVertical(AIDriving::RacePedal(std::min(speedLimit_, target), v));

    AIDriving::Rays rays;
    rays.LeftCorner = mainHits_[0].collider != nullptr;
    rays.RightCorner = mainHits_[1].collider != nullptr;
    rays.Centre = mainHits_[2].collider != nullptr;
    rays.LeftCornerDistance = mainHits_[0].distance;
    rays.RightCornerDistance = mainHits_[1].distance;
    rays.LeftFlank = additionalHits_[0].collider != nullptr;
    rays.RightFlank = additionalHits_[1].collider != nullptr;
    const float zoneLeft = targetPoint_.OvertakeZoneLeft;
    const float zoneRight = targetPoint_.OvertakeZoneRight;
    const float desired = AIDriving::DesiredOffset(rays, CurrentHorizontalOffset,
                                                   OffsetToTargetPoint(), zoneLeft, zoneRight);
    const float rate = ahead ? 1 - distanceToAheadCollider_ / ObstacleHitDistance() : 0.2f;
    const float step = rate * StepTime() * ChangeHorizontalOffsetSpeed();
    CurrentHorizontalOffset =
        AIDriving::StepOffset(CurrentHorizontalOffset, desired, step, zoneLeft, zoneRight);

    const Vec3 d = engine::vec::normalized(targetPoint_.Direction);
    horizontalOffset_ = glm::cross(d, engine::vec::up) * -CurrentHorizontalOffset;

    const float a2 = AIDriving::SignedAngleFlat(local(targetPoint_.Position + horizontalOffset_));
    horizontal_ = SteerFor(a2);

    StuckStep(v, false);
}

void RaceAIControl::UpdateMainHits() {
    const float now = GameTime();
    if (!ObstacleCheckDue(now, lastMainHitsTime_, MainHitDellayTime(), distanceToAheadCollider_))
        return;
    engine::PhysicsWorld& physics = engine::PhysicsWorld::of(*world());
    const engine::Transform& t = transform();
    std::array<Ray, 3> rays;
    for (int i = 0; i < 3; ++i) {
        rays[i].Origin = t.transformPoint(mainHitPoints_[i]);
        rays[i].Direction = t.transformDirection(mainHitDirections_[i]);
        rays[i].Length = i < 2 ? ObstacleHitDistance() : ObstacleHitDistance() * 0.5f;
    }
    // The stopping sight starts where the centre ray does.
    UpdateStopSight(physics, Car()->CurrentSpeed(), rays[2].Origin);
    GatherAround(physics, rays);
    for (int i = 0; i < 3; ++i) {
        const Ray& ray = rays[i];
        engine::RaycastHit& hit = mainHits_[i];
        if (!physics.raycastNear(ray.Origin, ray.Direction, ray.Length, hit, ObstacleHitMask())) {
            hit = engine::RaycastHit{};
            continue;
        }
        if (hit.distance < distanceToAheadCollider_) {
            distanceToAheadCollider_ = hit.distance;
            aheadRb_.reset(hit.rigidBody);
        }
    }
}

void RaceAIControl::UpdateStopSight(engine::PhysicsWorld& physics, float speed,
                                    const Vec3& origin) {
    stopSightRb_.reset();
    const float reach =
        std::min(AIDriving::StopSightDistance(speed, kStopBrake, MainHitDellayTime(), kStopMargin),
                 kMaxStopSight);
    // Nearer than that the front rays see it.
    if (reach <= ObstacleHitDistance()) return;
    // Along the line the car is about to drive (the route ahead, shifted
    // as it is), kept level with the car like the other rays.
    const engine::Transform& t = transform();
    // The step's frame, unless the car was put elsewhere since (a reset).
    if (!frameKept_ || t.changeCount() != frameChanges_) {
        frame_ = FlatFrame(t);
        frameChanges_ = t.changeCount();
        frameKept_ = true;
    }
    const Vec3 local = frame_.toLocal(turnPredictionPoint_.Position + horizontalOffset_);
    const Vec3 direction =
        local.z > 1 ? t.transformDirection(engine::vec::normalized(local)) : t.forward();
    // Cast over a batch gathered for it alone: the same hit as a ray
    // through the whole world, for about three quarters of the work.
    GatherAround(physics, std::array<Ray, 1>{Ray{origin, direction, reach}});
    engine::RaycastHit hit;
    if (!physics.raycastNear(origin, direction, reach, hit, ObstacleHitMask())) return;
    // Only cars count: a barrier ahead in a bend is the route's business.
    if (!hit.rigidBody) return;
    stopSightRb_.reset(hit.rigidBody);
    stopSightDistance_ = hit.distance;
}

void RaceAIControl::UpdateAdditionalHits() {
    const float now = GameTime();
    if (now - lastAdditionalHitsTime_ < AdditionalHitDellayTime()) return;
    lastAdditionalHitsTime_ = now;
    engine::PhysicsWorld& physics = engine::PhysicsWorld::of(*world());
    const engine::Transform& t = transform();
    const CarController* car = Car();
    const float length = ObstacleHitDistance() + (car ? car->Bounds().size().z : 0.0f);
    std::array<Ray, 2> rays;
    for (int i = 0; i < 2; ++i)
        rays[i] = {t.transformPoint(additionalHitPoints_[i]), t.forward(), length};
    GatherAround(physics, rays);
    for (int i = 0; i < 2; ++i) {
        engine::RaycastHit& hit = additionalHits_[i];
        if (!physics.raycastNear(rays[i].Origin, rays[i].Direction, rays[i].Length, hit,
                                 ObstacleHitMask()))
            hit = engine::RaycastHit{};
    }
}

}  // namespace Torvek
