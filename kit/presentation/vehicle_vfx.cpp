/*
 * Turns wheel slip and body contacts into particles and skid marks. onCreated hooks the vehicle's
 * events and fills the mark pool and the emitter copies, and onFrame then retires faded marks
 * before it updates each wheel. A mark moves from the reserve or the free ring to a wheel's active
 * slot, from there to the waiting list, and back to the ring once its fade is over. Sprays come in
 * through the collision events instead, outside the frame loop. The slot arrays have fixed sizes,
 * so the counters beside them tell which entries are live.
 */
#include "kit/presentation/vehicle_vfx.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics_types.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/render_world.h"
#include "engine/render/trail_renderer.h"
#include "kit/core/extensions.h"
#include "kit/vehicle/ground_config.h"
#include "kit/vehicle/ground_detection.h"
#include "kit/vehicle/object_ground_entity.h"
#include "kit/vehicle/terrain_ground_entity.h"
#include "kit/vehicle/vehicle_controller.h"
#include "kit/vehicle/wheel.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

namespace Torvek {

namespace {

// Our own stream, so presentation never shifts the draws the physics makes
// (backfires), and a run stays the same with or without sound and effects.
constexpr std::uint64_t kRandomSeed = 0x5f3759dfu;

// The "constant" start size and life of an emitter authored with a range.
float Middle(const engine::Vec2& range) {
    return 0.5f * (range.x + range.y);
}

// Clamps each channel to 0..1 and snaps it to the nearest of 256 levels: 0.5 becomes 128/255,
// about 0.502, and anything above 1 becomes 1.
engine::Color As8Bit(const engine::Color& c) {
    const auto q = [](float v) { return std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f; };
    return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

}  // namespace

void VehicleVFX::CollissionParticles::reflect(engine::Reflector& r) {
    r("Particles", Particles)("CollisionLayer", CollisionLayer);
    r("MinMagnitudeCollision", MinMagnitudeCollision)("MaxMagnitudeCollision",
                                                      MaxMagnitudeCollision);
}

bool VehicleVFX::MayBeSeen() {
    // The world keeps its render system once it has one.
    if (!render_)
        if (const engine::World* w = world()) render_ = w->system<engine::RenderWorld>();
    // A camera settles the question without using up frameSeen_; the cached answer is consumed
    // only when there is none.
    if (render_ && render_->anyCameraOn()) return true;
    // Taken once: a later frame asks the car again.
    const Seen seen = frameSeen_;
    frameSeen_ = Seen::Unknown;
    if (seen != Seen::Unknown) return seen == Seen::Yes;
    VehicleController* v = vehicle_.get();
    return v && v->VehicleIsVisible();
}

engine::Transform* VehicleVFX::ParentForEffects() const {
    engine::GameObject* o = parentForEffects_.get();
    return o ? &o->transform() : nullptr;
}

void VehicleVFX::onCreated() {
    // Done before the vehicle lookup, so the template is hidden even when set-up stops below.
    if (engine::TrailRenderer* t = TrailRef.get()) t->gameObject().setActive(false);
    vehicle_.reset(gameObject().getComponentInParent<VehicleController>());
    if (!vehicle_) {
        engine::Log::error("[{0}] VehicleVFX without VehicleController in parent", name());
        // setUpOk_ stays false on this path, so onFrame does nothing even if the component is
        // enabled again.
        setEnabled(false);
        return;
    }
    // The three callbacks capture this, so their subscriptions are kept for onRemoved to cancel.
    resetSub_ = vehicle_->ResetVehicleAction.subscribe([this] { ResetAllTrails(); });
    collisionSub_ = vehicle_->CollisionAction.subscribe(
        [this](VehicleController* v, const engine::Collision& c) { PlayCollisionParticles(v, c); });
    staySub_ = vehicle_->CollisionStayAction.subscribe(
        [this](VehicleController* v, const engine::Collision& c) { CollisionStay(v, c); });

    engine::World& w = *world();
    // The holder has to exist before any mark or emitter is made: CloneTrail and GroundEmitter
    // both return null without it.
    parentForEffects_.reset(w.createObject(fmt::format("Effects for {0}", vehicle_->name())));
    if (vehicle_->Wheels.size() > kMaxWheels)
        engine::Log::error("[{0}] VehicleVFX: only the first {1} wheels leave marks", name(),
                           kMaxWheels);
    // Vehicles with different orders get different seeds, so their particles do not pulse in step.
    ownRandom_.setSeed(kRandomSeed + order());
    // With a TrailPoolSize of 8, 8 marks go to the free ring and 24 to the reserve; a size of 50
    // is cut to 32 and leaves the reserve empty.
    const int warm = std::clamp(TrailPoolSize, 0, kMaxTrails);
    for (int i = 0; i < warm; ++i)
        if (engine::TrailRenderer* t = MakeTrail()) PushFree(t);
    // The rest of what the pool may grow to, cloned now so that the busiest
    // slide of the race only takes marks out of the reserve.
    for (int i = warm; i < kMaxTrails; ++i) {
        engine::TrailRenderer* t = CloneTrail();
        // A missing template or holder would fail for the remaining marks too, so there is no
        // point in going on.
        if (!t) break;
        reserve_[static_cast<size_t>(reserveCount_++)].reset(t);
    }
    PrewarmGroundEmitters();
    // A drawing mark hangs under its wheel: give each wheel room for one
    // more child now, so the first slide does not grow its list.
    if (engine::TrailRenderer* t = freeCount_ > 0 ? freeTrails_[0].get() : reserve_[0].get()) {
        // One borrowed mark visits the wheels in turn; it stays listed in the pool all the while.
        for (const auto& wheel : vehicle_->Wheels)
            if (Wheel* wh = wheel.get()) t->transform().setParent(&wh->transform(), false);
        // The loop leaves the mark under the last wheel, so it has to go back to the holder like
        // the others.
        t->transform().setParent(ParentForEffects(), false);
    }
    // Set last, so onFrame starts only after the pool and the emitters are in place.
    setUpOk_ = true;
}

void VehicleVFX::PrewarmGroundEmitters() {
    // Every surface of the scene is known now; copying their emitters here
    // keeps the first touch of grass from allocating mid-race.
    engine::World& w = *world();
    // GroundEmitter ignores a null prototype and returns the existing copy for a repeated one, so
    // surfaces that share an emitter take a single slot.
    const auto warm = [this](const GroundConfig& g) {
        GroundEmitter(g.IdleParticles.object.get());
        GroundEmitter(g.SlipParticles.object.get());
    };
    for (const GroundDetection* d : w.findObjectsOfType<GroundDetection>(true))
        warm(d->DefaultGroundConfig);
    for (const ObjectGroundEntity* e : w.findObjectsOfType<ObjectGroundEntity>(true))
        warm(e->GroundConfig);
    for (const TerrainGroundEntity* e : w.findObjectsOfType<TerrainGroundEntity>(true)) {
        warm(e->DefaultConfig);
        for (const auto& layer : e->GroundConfigs) warm(layer.GroundConfig);
    }
}

// Takes a mark into use, from the end of the reserve if it can, otherwise by cloning. trailCount_
// only rises, and the reserve is not part of it: after a warm-up of 8, 24 more calls can succeed
// before the limit of 32 returns null.
engine::TrailRenderer* VehicleVFX::MakeTrail() {
    if (trailCount_ >= kMaxTrails) return nullptr;
    engine::TrailRenderer* t = nullptr;
    // A reserve entry whose object has gone yields null and is skipped.
    while (!t && reserveCount_ > 0) {
        engine::Ref<engine::TrailRenderer>& slot = reserve_[static_cast<size_t>(--reserveCount_)];
        t = slot.get();
        slot.reset();
    }
    if (!t) t = CloneTrail();
    if (!t) return nullptr;
    ++trailCount_;
    return t;
}

// Makes a silent, empty mark under the holder without counting it; MakeTrail does the counting
// when the mark is taken into use.
engine::TrailRenderer* VehicleVFX::CloneTrail() {
    engine::TrailRenderer* ref = TrailRef.get();
    engine::Transform* holder = ParentForEffects();
    if (!ref || !holder) return nullptr;
    engine::TrailRenderer* t = world()->instantiate(*ref, holder);
    if (!t) return nullptr;
    // Active until the next frame, so the mark is created (its point store
    // sized, the renderer told of it) now and not on its first slide.
    t->gameObject().setActive(true);
    t->emitting = false;
    t->clear();
    // The next onFrame calls ParkPool, which hides only marks in the ring or the reserve. One
    // cloned on demand and handed straight to a wheel therefore stays active.
    parkPending_ = true;
    return t;
}

void VehicleVFX::ParkPool() {
    parkPending_ = false;
    // The live entries start at freeHead_ and may wrap: with a head of 30 and a count of 4 they
    // are slots 30, 31, 0 and 1.
    for (int i = 0; i < freeCount_; ++i)
        if (engine::TrailRenderer* t =
                freeTrails_[static_cast<size_t>((freeHead_ + i) % kMaxTrails)].get())
            t->gameObject().setActive(false);
    for (int i = 0; i < reserveCount_; ++i)
        if (engine::TrailRenderer* t = reserve_[static_cast<size_t>(i)].get())
            t->gameObject().setActive(false);
}

// Writes just past the last live entry. There is no check for a full ring, so a mark must not be
// pushed twice: a 33rd entry would land on the head slot.
void VehicleVFX::PushFree(engine::TrailRenderer* trail) {
    freeTrails_[static_cast<size_t>((freeHead_ + freeCount_) % kMaxTrails)].reset(trail);
    ++freeCount_;
}

// Looks for a mark in the free ring first, then lets the pool grow, and last cuts short a fading
// one. Returns null when all three fail, and the caller has to cope.
engine::TrailRenderer* VehicleVFX::GetTrail(const engine::Vec3& position) {
    engine::TrailRenderer* t = nullptr;
    // Entries whose object has been destroyed are dropped from the ring on the way.
    while (!t && freeCount_ > 0) {
        t = freeTrails_[static_cast<size_t>(freeHead_)].get();
        freeTrails_[static_cast<size_t>(freeHead_)].reset();
        freeHead_ = (freeHead_ + 1) % kMaxTrails;
        --freeCount_;
    }
    if (!t) t = MakeTrail();
    if (!t && waitingCount_ > 0) {
        // Every mark is in use: the one closest to the end of its fade goes first.
        int oldest = 0;
        // The whole list is scanned because it is not in order of Due: removal moves the last
        // entry into the gap.
        for (int i = 1; i < waitingCount_; ++i)
            if (waiting_[static_cast<size_t>(i)].Due < waiting_[static_cast<size_t>(oldest)].Due)
                oldest = i;
        t = waiting_[static_cast<size_t>(oldest)].Trail.get();
        waiting_[static_cast<size_t>(oldest)] = waiting_[static_cast<size_t>(--waitingCount_)];
        waiting_[static_cast<size_t>(waitingCount_)] = {};
    }
    if (!t) return nullptr;
    // Moved before it is cleared and set emitting, so the ribbon does not stretch from its old
    // place to the new one.
    t->transform().setPosition(position);
    t->gameObject().setActive(true);
    t->clear();
    t->emitting = true;
    return t;
}

// Ends drawing but leaves the ribbon visible. The mark leaves the wheel for the holder, so it no
// longer travels with the car.
void VehicleVFX::WaitVisibleTrail(engine::TrailRenderer* trail) {
    if (!trail) return;
    if (engine::Transform* holder = ParentForEffects()) trail->transform().setParent(holder, true);
    trail->emitting = false;
    if (waitingCount_ >= kMaxTrails) {  // cannot happen: every mark has one slot at most
        trail->clear();
        trail->gameObject().setActive(false);
        PushFree(trail);
        return;
    }
    // The point laid last is the last to vanish, so the mark is due a full trail time from now:
    // stopped at 12 s with a time of 5, it returns at 17 s.
    waiting_[static_cast<size_t>(waitingCount_++)] = {engine::Ref<engine::TrailRenderer>(trail),
                                                      world()->time().time + trail->time};
}

// The mark is not free yet after this: it joins the waiting list, and ReturnFadedTrails moves it
// to the ring once it is due.
void VehicleVFX::SetTrailAsFree(engine::TrailRenderer* trail) {
    WaitVisibleTrail(trail);
}

void VehicleVFX::ReturnFadedTrails() {
    const double now = world()->time().time;
    // The index advances only past an entry that stays. After a removal the former last entry sits
    // at i and still has to be looked at.
    for (int i = 0; i < waitingCount_;) {
        Fading& f = waiting_[static_cast<size_t>(i)];
        engine::TrailRenderer* t = f.Trail.get();
        if (t && f.Due > now) {
            ++i;
            continue;
        }
        // A mark destroyed while fading only gives up its waiting slot; nothing goes back to the
        // ring.
        if (t) {
            t->clear();
            t->gameObject().setActive(false);
            PushFree(t);
        }
        f = waiting_[static_cast<size_t>(--waitingCount_)];
        waiting_[static_cast<size_t>(waitingCount_)] = {};
    }
}

// Cuts off the marks being drawn but lets them fade. A wheel that still slides afterwards takes a
// new mark, so the two stretches of road are not joined by a ribbon.
void VehicleVFX::ResetAllTrails() {
    for (auto& active : activeTrails_) {
        if (engine::TrailRenderer* t = active.get()) WaitVisibleTrail(t);
        active.reset();
    }
}

// activeTrails_ runs parallel to the vehicle's Wheels, so the wheel's index is the slot. Wheels
// past the first kMaxWheels have no slot and give null.
engine::TrailRenderer* VehicleVFX::ActiveTrail(const Wheel* wheel) const {
    const VehicleController* v = vehicle_.get();
    if (!v || !wheel) return nullptr;
    const size_t n = std::min<size_t>(v->Wheels.size(), kMaxWheels);
    for (size_t i = 0; i < n; ++i)
        if (v->Wheels[i].get() == wheel) return activeTrails_[i].get();
    return nullptr;
}

// Finds the copy by the prototype's address. When the table is full, a new prototype gets null and
// its surface shows no particles.
engine::ParticleEmitter* VehicleVFX::GroundEmitter(const engine::GameObject* prototype) {
    if (!prototype) return nullptr;
    GroundEmitterCopy* free = nullptr;
    for (auto& g : groundEmitters_) {
        if (g.Prototype == prototype) {
            if (engine::ParticleEmitter* e = g.Live.get()) return e;
            free = &g;  // the copy went away; make it again in the same slot
            break;
        }
        // Remembers the first empty slot but keeps searching, since the prototype may still turn
        // up further on.
        if (!free && !g.Prototype) free = &g;
    }
    engine::Transform* holder = ParentForEffects();
    if (!free || !holder) return nullptr;
    engine::GameObject* copy = world()->instantiate(*prototype, holder);
    engine::ParticleEmitter* e = copy ? copy->getComponent<engine::ParticleEmitter>() : nullptr;
    *free = {prototype, engine::Ref<engine::ParticleEmitter>(e)};
    return e;
}

void VehicleVFX::EmitTyreParticles(const Wheel& wheel, bool slipping, float draw, Seen& seen) {
    const GroundConfig* g = wheel.CurrentGroundConfig();
    // Returning before the visibility question leaves seen Unknown, so a later wheel, or
    // MayBeSeen, can still ask it.
    if (wheel.IsDead() || !g) return;
    // Asked once a frame, at the first wheel that needs it, as before.
    if (seen == Seen::Unknown) seen = vehicle_->VehicleIsVisible() ? Seen::Yes : Seen::No;
    if (seen == Seen::No) return;
    engine::ParticleEmitter* e =
        GroundEmitter(slipping ? g->SlipParticles.object.get() : g->IdleParticles.object.get());
    if (!e) return;
    const engine::WheelHit hit = wheel.GetHit();
    const engine::Vec3 at = wheel.transform().position();
    // Directly under the wheel's centre, at the height of the contact point.
    const engine::Vec3 position(at.x, hit.point.y, at.z);
    // Particles fly along the sideways slip and against the forward slip: a forwardSlip of 2 alone
    // gives a speed of 2 opposite to forwardDir.
    const engine::Vec3 velocity =
        hit.sidewaysDir * hit.sidewaysSlip - hit.forwardDir * hit.forwardSlip;
    // With a draw of 0.5, a temperature of 0.8 and rolling at 15 of 30 m/s on a surface that uses
    // both, k is 0.5 * 0.8 * 0.5 = 0.2.
    float k = draw * (g->TemperatureDependent ? wheel.WheelTemperature() : 1.0f);
    if (!slipping && g->SpeedDependent)
        k *= MathExtentions::Clamp(vehicle_->CurrentSpeed() / kFullSpeed);
    // Size has a floor of 1 but life has none: at k = 0.2 a middle size of 4 gives 0.8, raised to
    // 1, while a middle life of 2 s gives 0.4 s.
    const float size = std::max(k * Middle(e->startSize), 1.0f);
    e->emit(position, velocity, size, k * Middle(e->startLifetime), As8Bit(e->startColor));
}

void VehicleVFX::UpdateTrail(int index, const Wheel* wheel, bool draw) {
    engine::Ref<engine::TrailRenderer>& active = activeTrails_[static_cast<size_t>(index)];
    engine::TrailRenderer* t = active.get();
    if (draw && wheel) {
        const engine::Transform* view = wheel->WheelView.get();
        const engine::Vec3 centre = view ? view->position() : wheel->transform().position();
        // Down from the centre by the radius, then up by the offset: a radius of 0.35 puts the
        // mark 0.30 below the centre along the wheel's own up axis.
        const engine::Vec3 p =
            centre + wheel->transform().up() * (OffsetHitHeightForTrail - wheel->Radius());
        if (!t) {
            // When no mark can be had the slot stays empty, and the next sliding frame tries
            // again.
            t = GetTrail(p);
            if (!t) return;
            t->transform().setParent(&wheel->transform(), true);
            active.reset(t);
        } else {
            // The mark already hangs under the wheel, but its place is measured from WheelView, so
            // it is set anew each frame.
            t->transform().setPosition(p);
        }
    } else if (t) {
        WaitVisibleTrail(t);
        active.reset();
    }
}

void VehicleVFX::onFrame() {
    // Cleared before the early return, so MayBeSeen cannot pick up an answer from an earlier
    // frame.
    frameSeen_ = Seen::Unknown;
    if (!setUpOk_ || !vehicle_) return;
    if (parkPending_) ParkPool();
    // Runs before the wheels, so a mark whose fade has just ended can be reused in this same
    // frame.
    ReturnFadedTrails();
    // Drawn even when no wheel emits, so the stream advances by one value a frame whether or not
    // the car is seen.
    const float draw = random_->value();
    Seen seen = Seen::Unknown;
    const auto& wheels = vehicle_->Wheels;
    const int n = static_cast<int>(std::min<size_t>(wheels.size(), kMaxWheels));
    for (int i = 0; i < n; ++i) {
        const Wheel* wheel = wheels[static_cast<size_t>(i)].get();
        if (!wheel) {
            // A wheel that has gone still owns its slot, so its last mark is sent off to fade.
            UpdateTrail(i, nullptr, false);
            continue;
        }
        const bool slipping = wheel->HasForwardSlip() || wheel->HasSideSlip();
        EmitTyreParticles(*wheel, slipping, draw, seen);
        // Unlike the particles, marks do not depend on visibility: a slide out of view still
        // leaves its ribbon.
        UpdateTrail(i, wheel,
                    slipping && !wheel->IsDead() && !wheel->StopEmitFX && wheel->IsGrounded());
    }
    // Still Unknown if no wheel had to ask, and MayBeSeen then asks the car itself.
    frameSeen_ = seen;
}

// Lasting contact takes the same route as a fresh hit, including the shared time limit, but only
// once the car moves at kMinSprayStaySpeed or more.
void VehicleVFX::CollisionStay(VehicleController* vehicle, const engine::Collision& collision) {
    if (vehicle_ && vehicle_->CurrentSpeed() >= kMinSprayStaySpeed)
        PlayCollisionParticles(vehicle, collision);
}

void VehicleVFX::PlayCollisionParticles(VehicleController*, const engine::Collision& collision) {
    VehicleController* v = vehicle_.get();
    if (!v || !isActiveAndEnabled() || collision.contactCount <= 0 || !v->VehicleIsVisible())
        return;
    const double now = world()->time().time;
    // With the default of 0.1 s, a spray at 5.0 s holds back further ones until about 5.1 s.
    if (now - lastCollisionTime_ < MinTimeBetweenCollisions) return;
    // Noted before an emitter is looked up, so a contact that finds none still starts the wait.
    lastCollisionTime_ = static_cast<float>(now);
    const engine::Vec3 rv = collision.relativeVelocity;
    const float speed = engine::vec::magnitude(rv);
    // Only the part of the speed along the first contact's normal counts: 10 m/s at 60 degrees to
    // the normal gives 5, and scraping along a wall gives nearly 0. The test on speed avoids
    // dividing by zero.
    const float m =
        speed > 0 ? speed * std::abs(glm::dot(rv / speed, collision.contacts[0].normal)) : 0.0f;
    const int layer = collision.gameObject ? collision.gameObject->layer() : collision.layer;
    engine::ParticleEmitter* e = GetParticlesForCollision(m, layer);
    if (!e) return;
    // One shared emitter serves all the contacts, so it is moved to each point before it emits a
    // single particle there.
    for (int i = 0; i < collision.contactCount; ++i) {
        e->transform().setPosition(collision.contacts[static_cast<size_t>(i)].point);
        e->emit(1);
    }
}

engine::ParticleEmitter* VehicleVFX::GetParticlesForCollision(float magnitude, int layer) const {
    for (const auto& c : CollisionParticlesList) {
        if (!MaskExtentions::LayerInMask(c.CollisionLayer, layer)) continue;
        // A band of 5 to 10 takes 5 but not 10, so adjoining bands do not overlap. The negated
        // test also turns away NaN, which ends up with the default emitter.
        if (magnitude < c.MinMagnitudeCollision || !(magnitude < c.MaxMagnitudeCollision)) continue;
        // The first match decides even if its emitter is null; the default is for contacts that
        // match no entry.
        return c.Particles.get();
    }
    return DefaultCollisionParticles.get();
}

void VehicleVFX::onRemoved() {
    // The events must let go of this component first, or a later one would call into a removed
    // object.
    if (VehicleController* v = vehicle_.get()) {
        v->ResetVehicleAction.unsubscribe(resetSub_);
        v->CollisionAction.unsubscribe(collisionSub_);
        v->CollisionStayAction.unsubscribe(staySub_);
    }
    // The marks on the road outlive the car for their fade, then go with
    // their holder, so respawned cars do not pile up holders.
    ResetAllTrails();
    engine::GameObject* holder = parentForEffects_.get();
    engine::World* w = world();
    if (holder && w) {
        float longest = 0;
        for (int i = 0; i < waitingCount_; ++i)
            if (auto* t = waiting_[static_cast<size_t>(i)].Trail.get())
                longest = std::max(longest, t->time);
        // The holder waits for the longest trail time among the fading marks: times of 3 and 5 s
        // give 5 s. Its children, the unused marks and the emitter copies, go with it.
        w->destroy(holder, longest);
    }
}

void VehicleVFX::reflect(engine::Reflector& r) {
    r("MinTimeBetweenCollisions", MinTimeBetweenCollisions);
    r("DefaultCollisionParticles", DefaultCollisionParticles);
    r("CollisionParticlesList", CollisionParticlesList);
    r("TrailRef", TrailRef)("TrailPoolSize", TrailPoolSize);
}

}  // namespace Torvek
