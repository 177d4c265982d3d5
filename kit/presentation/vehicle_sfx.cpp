/*
 * Turns wheel state and collision events into volumes, pitches and clips on a small fixed set of
 * audio sources. SetUp finds the vehicle and subscribes to its collisions; until it succeeds,
 * onFrame does nothing. Collision callbacks only start sounds and stamp times, while onFrame does
 * the easing and fading, so a scrape lives on as a timestamp between the two. Tyre and scrape
 * sources are looked up by ground or clip and added on the template's object when first needed.
 * onRemoved undoes the subscriptions and silences the sources.
 */
#include "kit/presentation/vehicle_sfx.h"

#include "engine/audio/audio_clip_asset.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_world.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "kit/core/extensions.h"
#include "kit/vehicle/ground_config.h"
#include "kit/vehicle/vehicle_controller.h"
#include "kit/vehicle/wheel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Torvek {

namespace {

constexpr float kVolumeEase = 10;           ///< 1/s, how fast tyre volumes follow
constexpr float kSilentTyrePitch = 0.7f;    ///< pitch of a silent tyre source
constexpr float kTyrePitchRange = 0.5f;     ///< pitch added at full volume
constexpr float kScrapeBasePitch = 0.4f;    ///< scraping pitch at standstill
constexpr float kScrapePitchRange = 0.8f;   ///< pitch added at full speed
constexpr float kGlancingDot = 0.2f;        ///< below this an impact is a scrape
constexpr float kMaxMagnitudeDivider = 40;  ///< m/s, cap on an impact's divider
constexpr float kMinScrapeSpeed = 1;        ///< m/s below which nothing scrapes

bool ApproximatelyZero(float v) {
    // The relative term is always smaller than |v| itself, so the fixed bound of 8 * FLT_MIN,
    // about 9.4e-38, decides. Eased down from 1 at 60 frames a second, a volume takes nearly 8 s
    // to get there.
    return std::abs(v) < std::max(1e-6f * std::abs(v), 8 * FLT_MIN);
}

// The other object's approach as the contact normal sees it: the engine
// reports this body's velocity minus the other's, and the normal points
// from the other towards us, so a head-on hit reads +1 here.
float ApproachAlongNormal(const engine::Collision& collision, float magnitude) {
    // Avoids dividing by zero and reading a missing contact. The 0 returned lies below
    // kGlancingDot, so such a hit counts as a scrape.
    if (magnitude <= 0 || collision.contactCount <= 0) return 0;
    const engine::Vec3 approach = -collision.relativeVelocity / magnitude;
    return glm::dot(approach, collision.contacts[0].normal);
}

}  // namespace

void VehicleSFX::ColissionEvent::reflect(engine::Reflector& r) {
    r("Clip", Clip)("CollisionMask", CollisionMask);
    r("MinMagnitudeCollision", MinMagnitudeCollision)("MaxMagnitudeCollision",
                                                      MaxMagnitudeCollision);
}

engine::AudioClipAsset* FindCollisionClip(const std::vector<VehicleSFX::ColissionEvent>& events,
                                          int layer, float magnitude,
                                          const VehicleSFX::ColissionEvent** matched) {
    // Entry order matters where bands overlap. When nothing matches, `matched` is left untouched,
    // so the caller must set it to null first.
    for (const auto& e : events) {
        if (!MaskExtentions::LayerInMask(e.CollisionMask, layer)) continue;
        // The half-open band lets neighbours share an edge: with bands 0 to 5 and 5 to 12, a hit
        // at exactly 5 m/s takes the second.
        if (magnitude < e.MinMagnitudeCollision || !(magnitude < e.MaxMagnitudeCollision)) continue;
        if (matched) *matched = &e;
        return e.Clip.get();
    }
    return nullptr;
}

double VehicleSFX::Now() const {
    const engine::World* w = world();
    return w ? w->time().time : 0.0;
}

float VehicleSFX::SpeedFactor() const {
    const VehicleController* v = vehicle_.get();
    return v ? SpeedFactorOf(*v) : 0.0f;
}

float VehicleSFX::SpeedFactorOf(const VehicleController& vehicle) {
    // 15 m/s gives 0.5; from 30 m/s on it stays at 1.
    return MathExtentions::Clamp(vehicle.CurrentSpeed() / kFullSpeed);
}

bool VehicleSFX::SetUp() {
    vehicle_.reset(gameObject().getComponentInParent<VehicleController>());
    if (!vehicle_) {
        engine::Log::error("[{0}] VehicleSFX without VehicleController in parent", name());
        // setUpOk_ stays false and nothing has been subscribed yet, so there is nothing to undo
        // later.
        setEnabled(false);
        return false;
    }
    // Both callbacks capture this, so onRemoved has to unsubscribe them.
    collisionSub_ = vehicle_->CollisionAction.subscribe(
        [this](VehicleController* v, const engine::Collision& c) { PlayCollisionSound(v, c); });
    staySub_ = vehicle_->CollisionStayAction.subscribe(
        [this](VehicleController* v, const engine::Collision& c) {
            PlayCollisionStayAction(v, c);
        });
    // The wheel template is only muted and copied from; SoundFor makes the sources that are heard.
    // The friction template below is itself used as a scraping source.
    if (auto* s = WheelsEffectSourceRef.get()) s->setVolume(0);
    if (auto* s = FrictionEffectSourceRef.get()) {
        s->setVolume(0);
        // The reference source keys the first scraping entry.
        frictionSounds_[0] = {s->clip(), engine::Ref<engine::AudioSource>(s),
                              static_cast<float>(Now())};
        s->stop();
    }
    setUpOk_ = true;
    return true;
}

void VehicleSFX::onFirstFrame() {
    SetUp();
}

// Finds the surface's entry by pointer, or adds one. Null means these wheels stay silent, either
// for lack of a template or because all kMaxSurfaces entries are taken. Entries are never removed,
// so a returned pointer stays valid.
VehicleSFX::WheelSoundData* VehicleSFX::SoundFor(const GroundConfig* ground) {
    for (int i = 0; i < wheelSoundCount_; ++i)
        if (wheelSounds_[static_cast<size_t>(i)].Ground == ground)
            return &wheelSounds_[static_cast<size_t>(i)];
    engine::AudioSource* ref = WheelsEffectSourceRef.get();
    if (!ref) return nullptr;
    if (wheelSoundCount_ == kMaxSurfaces) {
        // Wheels ask again every frame, so the flag keeps the error to one log line.
        if (!surfacesFullReported_)
            engine::Log::error("[{0}] VehicleSFX: more than {1} ground surfaces; some are silent",
                               name(), kMaxSurfaces);
        surfacesFullReported_ = true;
        return nullptr;
    }
    // A new source on the template's object, set up like the template.
    auto* source = ref->gameObject().addComponent<engine::AudioSource>();
    source->setPlayOnAwake(ref->playOnAwake());
    source->setSpatialBlend(ref->spatialBlend());
    source->setLoop(ref->loop());
    source->setDistanceRange(ref->minDistance(), ref->maxDistance());
    source->setClip(ground->IdleAudioClip.get());
    // Starts stopped and mute; UpdateTyres plays it once its volume has risen.
    source->stop();
    source->setVolume(0);
    WheelSoundData& d = wheelSounds_[static_cast<size_t>(wheelSoundCount_++)];
    d = {};
    d.Ground = ground;
    d.Source.reset(source);
    return &d;
}

// Runs in two passes: the wheels first pool their slip and count per surface, then each surface
// source is eased once, however many wheels stand on it.
void VehicleSFX::UpdateTyres(const VehicleController& vehicle, float s, float dt) {
    for (const auto& ref : vehicle.Wheels) {
        const Wheel* wheel = ref.get();
        if (!wheel || wheel->IsDead()) continue;
        const GroundConfig* ground = wheel->CurrentGroundConfig();
        if (!ground) continue;
        WheelSoundData* d = SoundFor(ground);
        if (!d) continue;
        d->IdleClip = ground->IdleAudioClip;
        d->SlipClip = ground->SlipAudioClip;
        d->WheelsCount += 1;
        // The worst wheel decides, so one skidding wheel switches the whole surface to its slip
        // clip.
        d->Slip = std::max(d->Slip, wheel->SlipNormalized());
    }
    // Capped at 1 so that a long frame lands on the target instead of overshooting: 0.02 s gives a
    // step of 0.2, and 0.1 s or more jumps straight there.
    const float ease = MathExtentions::Clamp(dt * kVolumeEase);
    for (int i = 0; i < wheelSoundCount_; ++i) {
        WheelSoundData& d = wheelSounds_[static_cast<size_t>(i)];
        engine::AudioSource* source = d.Source.get();
        if (!source) continue;
        const bool skidding = d.Slip >= kSkidSlip;
        engine::AudioClipAsset* clip = skidding ? d.SlipClip.get() : d.IdleClip.get();
        float target = skidding ? MathExtentions::Clamp(d.Slip) : s;
        if (clip && clip != source->clip()) source->setClip(clip);
        // A standing car, a surface with no wheels or a missing clip fades out through the same
        // easing instead of cutting off. With no clip chosen, the source keeps its old one while
        // it fades.
        if (s == 0 || d.WheelsCount == 0 || !clip) target = 0;
        // With volume 0.1, slip 0.6 and an ease of 0.2, the volume becomes 0.1 + 0.5 * 0.2 = 0.2
        // and the pitch 0.7 + 0.5 * 0.2 = 0.8.
        const float volume = source->volume() + (target - source->volume()) * ease;
        source->setVolume(volume);
        source->setPitch(kSilentTyrePitch + kTyrePitchRange * MathExtentions::Clamp(volume));
        // Cleared only after use, so the next frame's wheels start from nothing and a surface just
        // left reads as empty.
        d.Slip = 0;
        d.WheelsCount = 0;
        if (ApproximatelyZero(source->volume())) {
            if (source->isPlaying()) source->stop();
        } else if (!source->isPlaying()) {
            source->play();
        }
    }
}

void VehicleSFX::UpdateScrapes(float s) {
    const float pitch = kScrapeBasePitch + kScrapePitchRange * s;
    const auto now = static_cast<float>(Now());
    for (auto& f : frictionSounds_) {
        engine::AudioSource* source = f.Source.get();
        // A stopped source is skipped until PlayFrictionSound plays it again.
        if (!source || !source->isPlaying()) continue;
        const float e = now - f.LastFrictionTime;
        if (e > PlayFrictionTime) {
            source->setPitch(0);
            source->setVolume(0);
            source->stop();
        } else {
            source->setPitch(pitch);
            // At 15 m/s with the default 0.5 s, a contact 0.1 s old gives 0.5 * (1 - 0.2) = 0.4.
            // Fresh contact resets the age, which lifts the volume back to s.
            source->setVolume(s * (1 - e / PlayFrictionTime));
        }
    }
}

void VehicleSFX::onFrame() {
    VehicleController* v = vehicle_.get();
    if (!setUpOk_ || !v) return;
    const float s = SpeedFactorOf(*v);
    UpdateTyres(*v, s, world()->time().deltaTime);
    UpdateScrapes(s);
}

// Plays one impact at the contact point, or hands a glancing hit to the scraping sounds. Contacts
// come in bursts, so those within MinTimeBetweenCollisions of the last accepted one are dropped.
void VehicleSFX::PlayCollisionSound(VehicleController*, const engine::Collision& collision) {
    VehicleController* v = vehicle_.get();
    if (!v || !isActiveAndEnabled() || collision.contactCount <= 0 || !v->VehicleIsVisible())
        return;
    const int layer = collision.gameObject ? collision.gameObject->layer() : collision.layer;
    const double now = Now();
    if (now - lastCollisionTime_ < MinTimeBetweenCollisions) return;
    // Stamped before the kind of hit is known, so a glancing hit also holds back impacts for the
    // interval.
    lastCollisionTime_ = static_cast<float>(now);

    const float m = engine::vec::magnitude(collision.relativeVelocity);
    if (ApproachAlongNormal(collision, m) < kGlancingDot) {
        PlayFrictionSound(collision, m);
        return;
    }
    const ColissionEvent* matched = nullptr;
    engine::AudioClipAsset* clip = FindCollisionClip(CollisionEvents, layer, m, &matched);
    float divider = DefaultMagnitudeDivider;
    if (matched) {
        // A finite band end is also the speed of full volume: in a band ending at 15 m/s, a 9 m/s
        // hit plays at 0.6. An open-ended band keeps the default divider, where 20 gives a 10 m/s
        // hit 0.5.
        if (!std::isinf(matched->MaxMagnitudeCollision)) divider = matched->MaxMagnitudeCollision;
    } else {
        // The default is for hits that match no entry; an entry matched without a clip stays
        // silent.
        clip = DefaultCollisionClip.get();
    }
    // A band ending at 60 m/s is cut to 40 here, so every hit from 40 m/s up is at full volume.
    divider = MathExtentions::Clamp(divider, 0, kMaxMagnitudeDivider);
    // A zero divider means any impact is at full volume.
    const float volume = divider > 0 ? MathExtentions::Clamp(m / divider) : (m > 0 ? 1.0f : 0.0f);
    if (!clip) return;
    const engine::SourceId id =
        engine::AudioSource::PlayClipAtPoint(*world(), clip, collision.contacts[0].point, volume);
    // Heard over the same distances as the car's other sounds, so a crash
    // is not quieter than the tyres just because it is a one-off.
    if (const engine::AudioSource* ref = WheelsEffectSourceRef.get(); ref && id.valid())
        engine::AudioWorld::of(*world()).system().setDistanceRange(id, ref->minDistance(),
                                                                   ref->maxDistance());
}

void VehicleSFX::PlayCollisionStayAction(VehicleController*, const engine::Collision& collision) {
    // PlayFrictionSound uses vehicle_ unchecked, so its callers must make sure it is set. No
    // minimum interval applies here: repeated contact is what keeps a scrape alive.
    if (!vehicle_ || !isActiveAndEnabled()) return;
    PlayFrictionSound(collision, engine::vec::magnitude(collision.relativeVelocity));
}

// Looks for the clip and remembers the first entry without a source in the same pass. With all
// entries in use, a new clip gets null and is not heard, while known clips go on working.
VehicleSFX::FrictionSoundData* VehicleSFX::FrictionFor(engine::AudioClipAsset* clip) {
    FrictionSoundData* free = nullptr;
    for (auto& f : frictionSounds_) {
        if (f.Clip == clip && f.Source) return &f;
        if (!free && !f.Source) free = &f;
    }
    engine::AudioSource* ref = FrictionEffectSourceRef.get();
    if (!free || !ref) return nullptr;
    auto* source = ref->gameObject().addComponent<engine::AudioSource>();
    source->setPlayOnAwake(false);
    source->setSpatialBlend(ref->spatialBlend());
    source->setLoop(ref->loop());
    source->setDistanceRange(ref->minDistance(), ref->maxDistance());
    source->setClip(clip);
    *free = {clip, engine::Ref<engine::AudioSource>(source), 0};
    return free;
}

// Starts or feeds the scrape for this contact; volume and pitch follow in UpdateScrapes. Contacts
// below 1 m/s return before anything changes, so a running scrape simply fades out.
void VehicleSFX::PlayFrictionSound(const engine::Collision& collision, float magnitude) {
    if (vehicle_->CurrentSpeed() < kMinScrapeSpeed) return;
    engine::AudioClipAsset* clip = FindCollisionClip(FrictionEvents, collision.layer, magnitude);
    // Unlike for impacts, a matched entry without a clip also falls back to the default.
    if (!clip) clip = DefaultFrictionClip.get();
    currentFrictionClip_.reset(clip);
    if (!clip) return;
    FrictionSoundData* f = FrictionFor(clip);
    if (!f) return;
    engine::AudioSource* source = f->Source.get();
    if (!source->isPlaying()) source->play();
    // Restarts the fade that UpdateScrapes measures from this time.
    f->LastFrictionTime = static_cast<float>(Now());
}

// Only looks up, where SoundFor would add a source, so asking about a surface has no side effect.
engine::AudioSource* VehicleSFX::WheelSource(const GroundConfig* ground) const {
    for (int i = 0; i < wheelSoundCount_; ++i)
        if (wheelSounds_[static_cast<size_t>(i)].Ground == ground)
            return wheelSounds_[static_cast<size_t>(i)].Source.get();
    return nullptr;
}

engine::AudioSource* VehicleSFX::FrictionSource(const engine::AudioClipAsset* clip) const {
    for (const auto& f : frictionSounds_)
        if (f.Clip == clip && f.Source) return f.Source.get();
    return nullptr;
}

int VehicleSFX::WheelSoundCount() const {
    return wheelSoundCount_;
}

void VehicleSFX::onRemoved() {
    if (VehicleController* v = vehicle_.get()) {
        v->CollisionAction.unsubscribe(collisionSub_);
        v->CollisionStayAction.unsubscribe(staySub_);
    }
    // The sources sit on the templates' objects, which need not go away with this component, so
    // they are stopped here.
    for (auto& d : wheelSounds_)
        if (auto* s = d.Source.get()) s->stop();
    for (auto& f : frictionSounds_)
        if (auto* s = f.Source.get()) s->stop();
}

void VehicleSFX::reflect(engine::Reflector& r) {
    r("WheelsEffectSourceRef", WheelsEffectSourceRef);
    r("MinTimeBetweenCollisions", MinTimeBetweenCollisions);
    r("DefaultMagnitudeDivider", DefaultMagnitudeDivider);
    r("DefaultCollisionClip", DefaultCollisionClip)("CollisionEvents", CollisionEvents);
    r("FrictionEffectSourceRef", FrictionEffectSourceRef)("PlayFrictionTime", PlayFrictionTime);
    r("DefaultFrictionClip", DefaultFrictionClip)("FrictionEvents", FrictionEvents);
}

}  // namespace Torvek
