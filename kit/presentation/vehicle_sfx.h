#pragma once
// What a vehicle sounds like apart from its engine: the tyres on each ground
// surface (rolling, or skidding past the grip peak), impacts chosen by what
// was hit and how hard, and scraping while the body rubs along something.
//
// Each frame:
//   1. every live wheel adds itself to the sound of the surface under it
//      (one source per surface, made the first time the surface is met);
//   2. each surface source eases towards its target volume: the slip when
//      a wheel skids, else the speed (full at 30 m/s); pitch follows volume;
//   3. each scraping source fades to silence over PlayFrictionTime after
//      the last contact that fed it, then stops.
// Contacts arrive in physics steps through the vehicle's collision events.
//
// Sources are made lazily and kept: the surface and clip tables are sized
// at creation, so nothing allocates once every surface and clip was met.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/layers.h"
#include "engine/core/object.h"

#include <array>
#include <limits>
#include <vector>

namespace engine {
class AudioClipAsset;
class AudioSource;
struct Collision;
}  // namespace engine

namespace Torvek {

struct GroundConfig;
class VehicleController;

class VehicleSFX : public engine::Component {
public:
    /// A clip for contacts with some layers within a band of relative speed.
    struct ColissionEvent {
        engine::Ref<engine::AudioClipAsset> Clip;
        engine::LayerMask CollisionMask;  ///< layers of the other object
        float MinMagnitudeCollision = 0;  ///< m/s, inclusive
        float MaxMagnitudeCollision = std::numeric_limits<float>::infinity();  ///< m/s, exclusive
        void reflect(engine::Reflector& r);
    };
    struct WheelSoundData {
        const GroundConfig* Ground = nullptr;  ///< the key: the surface this entry sounds
        engine::Ref<engine::AudioSource> Source;
        engine::Ref<engine::AudioClipAsset> IdleClip;  ///< the surface's, seen this frame
        engine::Ref<engine::AudioClipAsset> SlipClip;
        float Slip = 0;       ///< largest normalised slip on the surface this frame
        int WheelsCount = 0;  ///< wheels on the surface this frame
    };
    struct FrictionSoundData {
        engine::AudioClipAsset* Clip = nullptr;  ///< the key; null marks a free entry
        engine::Ref<engine::AudioSource> Source;
        float LastFrictionTime = 0;  ///< s of game time
    };

    static constexpr int kMaxSurfaces = 8;       ///< tyre sources per vehicle
    static constexpr int kMaxFrictionClips = 8;  ///< scraping sources per vehicle
    static constexpr float kFullSpeed = 30;      ///< m/s where the tyre sound is full
    static constexpr float kSkidSlip = 0.4f;     ///< normalised slip where the skid clip takes over

    engine::Ref<engine::AudioSource> WheelsEffectSourceRef;  ///< template for tyre sources
    float MinTimeBetweenCollisions = 0.1f;                   ///< s between impact sounds
    float DefaultMagnitudeDivider = 20;                      ///< m/s of full impact volume
    engine::Ref<engine::AudioClipAsset> DefaultCollisionClip;
    std::vector<ColissionEvent> CollisionEvents;               ///< first match wins
    engine::Ref<engine::AudioSource> FrictionEffectSourceRef;  ///< template scraping source
    float PlayFrictionTime = 0.5f;                             ///< s a scrape lasts after contact
    engine::Ref<engine::AudioClipAsset> DefaultFrictionClip;
    std::vector<ColissionEvent> FrictionEvents;  ///< first match wins

    VehicleController* Vehicle() const { return vehicle_.get(); }
    engine::AudioClipAsset* CurrentFrictionClip() const { return currentFrictionClip_.get(); }
    float LastCollisionTime() const { return lastCollisionTime_; }  ///< s of game time
    /// The tyre source of a surface, or null before the surface was met.
    engine::AudioSource* WheelSource(const GroundConfig* ground) const;
    /// The scraping source of a clip, or null before the clip was played.
    engine::AudioSource* FrictionSource(const engine::AudioClipAsset* clip) const;
    int WheelSoundCount() const;

    void PlayCollisionSound(VehicleController* vehicle, const engine::Collision& collision);
    void PlayCollisionStayAction(VehicleController* vehicle, const engine::Collision& collision);

    void onFirstFrame() override;
    void onFrame() override;
    void onRemoved() override;
    void reflect(engine::Reflector& r) override;

protected:
    /// False once set-up failed and the component disabled itself.
    bool SetUp();
    double Now() const;
    float SpeedFactor() const;
    static float SpeedFactorOf(const VehicleController& vehicle);
    void PlayFrictionSound(const engine::Collision& collision, float magnitude);

    bool setUpOk_ = false;

private:
    WheelSoundData* SoundFor(const GroundConfig* ground);
    FrictionSoundData* FrictionFor(engine::AudioClipAsset* clip);
    void UpdateTyres(const VehicleController& vehicle, float speedFactor, float dt);
    void UpdateScrapes(float speedFactor);

    engine::Ref<VehicleController> vehicle_;
    engine::Ref<engine::AudioClipAsset> currentFrictionClip_;
    float lastCollisionTime_ = 0;
    std::array<WheelSoundData, kMaxSurfaces> wheelSounds_{};
    int wheelSoundCount_ = 0;
    std::array<FrictionSoundData, kMaxFrictionClips> frictionSounds_{};
    engine::Subscription collisionSub_, staySub_;
    bool surfacesFullReported_ = false;
};

/// The clip of the first entry whose mask holds `layer` and whose band holds
/// `magnitude`; `matched` (optional) receives that entry.
engine::AudioClipAsset* FindCollisionClip(const std::vector<VehicleSFX::ColissionEvent>& events,
                                          int layer, float magnitude,
                                          const VehicleSFX::ColissionEvent** matched = nullptr);

}  // namespace Torvek
