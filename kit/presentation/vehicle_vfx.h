#pragma once
// What a vehicle throws off: tyre particles per ground surface (dust while
// rolling, smoke while sliding), skid marks while a grounded wheel slides,
// and a spray of particles where the body hits something.
//
// Each frame, per wheel:
//   1. one particle from the surface's emitter, its size and life scaled by
//      a random draw shared by the frame, the tyre temperature and the
//      speed, as the surface asks;
//   2. a sliding, grounded wheel draws a skid mark (a trail ribbon lying on
//      the road); when the slide ends the mark stays where it lies for its
//      own fade time and then goes back to the pool.
// Off-screen vehicles emit no tyre particles and no sprays.
//
// The marks come from a pool of TrailPoolSize that grows only up to
// kMaxTrails; past that the oldest fading mark is taken over. Every mark
// the pool may grow to is cloned at creation and held back in a reserve, so
// a slide never clones one mid-race. The surfaces' emitters are copied
// under the effects holder at creation too. So nothing allocates while the
// vehicle drives.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/layers.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/random.h"

#include <array>
#include <limits>
#include <vector>

namespace engine {
class GameObject;
class ParticleEmitter;
class RenderWorld;
class TrailRenderer;
class Transform;
struct Collision;
}  // namespace engine

namespace Torvek {

class VehicleController;
class Wheel;

class VehicleVFX : public engine::Component {
public:
    /// An emitter for contacts with some layers within a band of impact speed.
    struct CollissionParticles {
        engine::Ref<engine::ParticleEmitter> Particles;
        engine::LayerMask CollisionLayer;  ///< layers of the other object
        float MinMagnitudeCollision = 0;   ///< m/s, inclusive
        float MaxMagnitudeCollision = std::numeric_limits<float>::infinity();  ///< m/s, exclusive
        void reflect(engine::Reflector& r);
    };

    static constexpr int kMaxWheels = 8;
    static constexpr int kMaxTrails = 32;         ///< skid marks one vehicle may own
    static constexpr int kMaxGroundEmitters = 8;  ///< surface emitters one vehicle may copy
    static constexpr float OffsetHitHeightForTrail = 0.05f;  ///< m above the ground contact
    static constexpr float kFullSpeed = 30;                  ///< m/s of full rolling particles
    static constexpr float kMinSprayStaySpeed = 1;           ///< m/s for sprays while rubbing

    float MinTimeBetweenCollisions = 0.1f;  ///< s between two sprays
    engine::Ref<engine::ParticleEmitter> DefaultCollisionParticles;
    std::vector<CollissionParticles> CollisionParticlesList;  ///< first match wins
    engine::Ref<engine::TrailRenderer> TrailRef;              ///< template skid mark, hidden
    int TrailPoolSize = 8;  ///< marks made at creation, up to kMaxTrails

    VehicleController* Vehicle() const { return vehicle_.get(); }
    engine::Transform* ParentForEffects() const;
    /// The mark the wheel is drawing now, or null.
    engine::TrailRenderer* ActiveTrail(const Wheel* wheel) const;
    int FreeTrailCount() const { return freeCount_; }
    int TrailCount() const { return trailCount_; }  ///< marks taken into use so far
    /// Marks cloned at creation that the pool may still grow into.
    int ReservedTrailCount() const { return reserveCount_; }
    int FadingTrailCount() const { return waitingCount_; }
    float LastCollisionTime() const { return lastCollisionTime_; }  ///< s of game time
    /// The live copy of a surface emitter, made on first use; null without one.
    engine::ParticleEmitter* GroundEmitter(const engine::GameObject* prototype);

    void ResetAllTrails();
    void PlayCollisionParticles(VehicleController* vehicle, const engine::Collision& collision);
    void CollisionStay(VehicleController* vehicle, const engine::Collision& collision);
    engine::ParticleEmitter* GetParticlesForCollision(float magnitude, int layer) const;
    /// Lets the mark fade where it lies, then returns it to the pool.
    void SetTrailAsFree(engine::TrailRenderer* trail);

    /// The stream the per-frame draw comes from; the component's own by default.
    void SetRandom(engine::Random* random) { random_ = random ? random : &ownRandom_; }

    void onCreated() override;
    void onFrame() override;
    void onRemoved() override;
    void reflect(engine::Reflector& r) override;

protected:
    /// A camera is on, or the car counts as seen: with neither (a headless
    /// run) no one can see the effects, so they are not made. Right after
    /// onFrame, the car's answer of this frame is taken if it gave one.
    bool MayBeSeen();

    bool setUpOk_ = false;

private:
    enum class Seen { Unknown, No, Yes };  ///< the vehicle's visibility this frame
    struct Fading {
        engine::Ref<engine::TrailRenderer> Trail;
        double Due = 0;  ///< s of game time when it returns to the pool
    };
    struct GroundEmitterCopy {
        const engine::GameObject* Prototype = nullptr;
        engine::Ref<engine::ParticleEmitter> Live;
    };

    void EmitTyreParticles(const Wheel& wheel, bool slipping, float draw, Seen& seen);
    void UpdateTrail(int wheelIndex, const Wheel* wheel, bool draw);
    engine::TrailRenderer* GetTrail(const engine::Vec3& position);
    engine::TrailRenderer* MakeTrail();
    engine::TrailRenderer* CloneTrail();
    void WaitVisibleTrail(engine::TrailRenderer* trail);
    void ReturnFadedTrails();
    void PushFree(engine::TrailRenderer* trail);
    void ParkPool();
    void PrewarmGroundEmitters();

    engine::Ref<VehicleController> vehicle_;
    engine::Ref<engine::GameObject> parentForEffects_;
    std::array<engine::Ref<engine::TrailRenderer>, kMaxWheels> activeTrails_{};
    std::array<engine::Ref<engine::TrailRenderer>, kMaxTrails> freeTrails_{};  ///< ring
    int freeHead_ = 0, freeCount_ = 0;
    std::array<Fading, kMaxTrails> waiting_{};
    int waitingCount_ = 0;
    int trailCount_ = 0;
    std::array<engine::Ref<engine::TrailRenderer>, kMaxTrails> reserve_{};
    int reserveCount_ = 0;
    bool parkPending_ = false;  ///< fresh pooled marks wait a frame to be hidden
    std::array<GroundEmitterCopy, kMaxGroundEmitters> groundEmitters_{};
    float lastCollisionTime_ = 0;
    engine::Subscription resetSub_, collisionSub_, staySub_;
    engine::Random ownRandom_;
    engine::Random* random_ = &ownRandom_;
    const engine::RenderWorld* render_ = nullptr;  ///< the world's, once it has one
    // What the car answered when onFrame asked it; the car keeps its answer
    // for the frame, so asking again in the same frame is not needed.
    Seen frameSeen_ = Seen::Unknown;
};

}  // namespace Torvek
