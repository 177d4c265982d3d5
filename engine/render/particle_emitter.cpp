/*
 * Simulates one emitter's particles on the CPU and turns them into a batch for drawing. Live
 * particles fill the first count_ entries of a store made by ensureStore(), which emitting and
 * simulating call first. Each frame onFrame() passes the world's delta time to simulate(), which
 * ages, moves and removes particles and then emits what the rate owes. batch() works out size,
 * colour and rotation into a second array of the same length.
 */
#include "engine/render/particle_emitter.h"

#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/render_world.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace engine {

inline constexpr EnumEntry<EmitterShape> kShapeNames[] = {
    {EmitterShape::Point, "Point"}, {EmitterShape::Sphere, "Sphere"}, {EmitterShape::Cone, "Cone"}};
inline auto enumEntries(EmitterShape) {
    return std::span(kShapeNames);
}

namespace {
constexpr float kGravity = 9.81f;  ///< m/s²
constexpr int kMaxStore = 65536;

// A uniform z with a uniform angle spreads directions evenly over the sphere. For z = 0.6 the
// circle at that height has radius s = 0.8.
Vec3 randomUnit(Random& r) {
    const float z = r.range(-1.0f, 1.0f);
    const float a = r.range(0.0f, 2.0f * kPi);
    const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {s * std::cos(a), s * std::sin(a), z};
}
}  // namespace

void ParticleEmitter::ensureStore() {
    // Seeding happens once, so a later change of seed has no effect on this emitter. A seed of 0
    // draws one from the global generator.
    if (!seeded_) {
        seeded_ = true;
        random_.setSeed(seed != 0 ? static_cast<uint64_t>(seed) : Random::global().nextU32());
    }
    // Sized to the maximum, and again only when the maximum is changed.
    if (sized_ && sizedFor_ == maxParticles) return;
    sized_ = true;
    // Remembers the requested maximum, not the clamped size: a request of 100000 gives 65536
    // entries, and comparing against that size would never match.
    sizedFor_ = maxParticles;
    const auto n = static_cast<size_t>(std::clamp(maxParticles, 1, kMaxStore));
    if (live_.size() == n) return;
    live_.resize(n);
    drawn_.resize(n);
    // Shrinking the store drops the particles at its end.
    count_ = std::min(count_, static_cast<int>(n));
}

void ParticleEmitter::emit(int n) {
    ensureStore();
    const Transform& t = transform();
    const Vec3 origin = t.position();
    const Quat rotation = t.rotation();
    for (int i = 0; i < n && count_ < capacity(); ++i) {
        Vec3 direction{0, 0, 1};
        Vec3 offset{0.0f};
        switch (shape) {
            case EmitterShape::Point:
                break;
            case EmitterShape::Sphere:
                direction = randomUnit(random_);
                // The offset lies along the direction of travel, so particles start inside the
                // sphere and fly outward.
                offset = direction * random_.range(0.0f, shapeRadius);
                break;
            case EmitterShape::Cone: {
                const float half = std::clamp(coneAngle, 0.0f, 89.0f) * kDeg2Rad;
                // Drawing the cosine uniformly covers the cone's cap evenly. coneAngle is measured
                // from the axis to the side: 60 degrees gives cosines from 0.5 to 1.
                const float cosA = random_.range(std::cos(half), 1.0f);
                const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
                const float spin = random_.range(0.0f, 2.0f * kPi);
                direction = {sinA * std::cos(spin), sinA * std::sin(spin), cosA};
                // Shares spin with the direction, so a particle starting off the axis leans away
                // from it.
                const float ring = random_.range(0.0f, shapeRadius);
                offset = Vec3(std::cos(spin) * ring, std::sin(spin) * ring, 0.0f);
                break;
            }
        }
        // A reversed range collapses to its first value: (5, 2) gives 5. Size and lifetime below
        // do the same.
        const Vec3 velocity = rotation * direction *
                              random_.range(startSpeed.x, std::max(startSpeed.x, startSpeed.y));
        emit(origin + rotation * offset, velocity,
             random_.range(startSize.x, std::max(startSize.x, startSize.y)),
             random_.range(startLifetime.x, std::max(startLifetime.x, startLifetime.y)),
             startColor);
    }
}

void ParticleEmitter::emit(const Vec3& position, const Vec3& velocity, float size, float lifetime,
                           const Color& color) {
    ensureStore();
    // Written as a negation so that a NaN lifetime is refused along with zero and negative ones.
    // batch() divides by the lifetime.
    if (count_ >= capacity() || !(lifetime > 0.0f)) return;
    live_[static_cast<size_t>(count_++)] = {position, velocity, size, 0.0f, lifetime, color};
}

void ParticleEmitter::simulate(float dt) {
    ensureStore();
    // Most emitters are idle most of the time: nothing alive, nothing owed.
    if (count_ == 0 && !(playing_ && rate > 0.0f)) return;
    if (dt > 0.0f) {
        const Vec3 fall{0.0f, -kGravity * gravity * dt, 0.0f};
        // With drag 0.5 and dt 0.1 the particle keeps 0.95 of its velocity. The floor at 0 stops a
        // long step from reversing it.
        const float keep = std::max(0.0f, 1.0f - drag * dt);
        for (int i = 0; i < count_;) {
            Live& p = live_[static_cast<size_t>(i)];
            p.age += dt;
            if (p.age >= p.lifetime) {
                // The last live particle fills the gap, and i stays put so that this one is aged
                // and moved in the same step. Order is not kept.
                p = live_[static_cast<size_t>(--count_)];
                continue;
            }
            p.velocity = (p.velocity + fall) * keep;
            p.position += p.velocity * dt;
            ++i;
        }
        // Emission follows the ageing loop, so new particles start at age 0 and first move on the
        // next step.
        if (playing_ && rate > 0.0f) {
            pending_ += rate * dt;
            // The fraction carries over: rate 25 and dt 0.1 owe 2.5, so 2 are emitted and 0.5
            // waits. Particles that find the store full are dropped, not owed.
            const int n = static_cast<int>(pending_);
            pending_ -= static_cast<float>(n);
            emit(n);
        }
    }
}

ParticleBatch ParticleEmitter::batch() const {
    // Only a drawn frame looks at the particles' looks, so they are worked
    // out here and not on every step of a run no one watches.
    for (int i = 0; i < count_; ++i) {
        const Live& p = live_[static_cast<size_t>(i)];
        const float k = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        Particle& d = drawn_[static_cast<size_t>(i)];
        d.position = p.position;
        d.size = p.size * (1.0f + (endSizeScale - 1.0f) * k);
        // Red, green and blue shift by the difference between endColor and startColor, so a
        // particle emitted with its own colour keeps its offset: 0.8 with a fade from 1 to 0.5 is
        // 0.55 at half life. Alpha instead runs from the particle's own value to endColor's.
        d.color = {p.color.r + (endColor.r - startColor.r) * k,
                   p.color.g + (endColor.g - startColor.g) * k,
                   p.color.b + (endColor.b - startColor.b) * k,
                   p.color.a * (1.0f - k) + endColor.a * k};
        d.rotation = p.age * 0.7f + static_cast<float>(i);
    }
    ParticleBatch b;
    // The span points into drawn_, so it holds only until the store is resized, and the next
    // batch() overwrites its contents.
    b.particles = std::span<const Particle>(drawn_.data(), static_cast<size_t>(count_));
    b.blend = additive ? BlendMode::Additive : BlendMode::Alpha;
    return b;
}

void ParticleEmitter::onCreated() {
    ensureStore();
    playing_ = playOnCreated;
    if (World* w = world()) RenderWorld::of(*w).add(*this);
}

void ParticleEmitter::onFrame() {
    // Most emitters are idle most of the time; one with its store made and
    // nothing alive or owed has nothing to do this frame.
    if (count_ == 0 && !(playing_ && rate > 0.0f) && sized_ && sizedFor_ == maxParticles) return;
    if (World* w = world()) simulate(w->time().deltaTime);
}

void ParticleEmitter::reflect(Reflector& r) {
    r("maxParticles", maxParticles)("playOnCreated", playOnCreated)("rate", rate);
    r("startSpeed", startSpeed)("startSize", startSize)("startLifetime", startLifetime);
    r("startColor", startColor)("endColor", endColor)("endSizeScale", endSizeScale);
    r("shape", shape)("shapeRadius", shapeRadius)("coneAngle", coneAngle);
    r("gravity", gravity)("drag", drag)("additive", additive)("seed", seed);
}

}  // namespace engine
