#pragma once
// CPU particles (exhaust smoke, dust, sparks), simulated on the frame and
// drawn as one batch. The store is sized to maxParticles up front and only
// changes when the maximum does: particles past the maximum are not emitted.
//
// Each frame: age every particle, drop the expired ones (swapping the last
// into the gap), apply gravity and drag, move, then add rate × dt new ones
// while playing. Colour and size go from start to end over each lifetime.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/render/particle_batch.h"

#include <vector>

namespace engine {

enum class EmitterShape { Point, Sphere, Cone };

class ParticleEmitter : public Component {
public:
    int maxParticles = 256;
    bool playOnCreated = true;
    float rate = 0.0f;            ///< particles per second while playing
    Vec2 startSpeed{1, 2};        ///< m/s, min and max
    Vec2 startSize{0.3f, 0.5f};   ///< m, min and max
    Vec2 startLifetime{1, 1.5f};  ///< s, min and max
    Color startColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};  ///< reached at the end of each lifetime
    float endSizeScale = 2.0f;               ///< size at death / size at birth
    EmitterShape shape = EmitterShape::Cone;
    float shapeRadius = 0.05f;  ///< m, where particles start around the emitter
    float coneAngle = 20.0f;    ///< degrees, half angle about the object's forward
    float gravity = 0.0f;       ///< × 9.81 m/s² downwards; negative rises like smoke
    float drag = 0.0f;          ///< 1/s, share of speed lost per second
    bool additive = false;      ///< glows instead of covering
    int seed = 0;               ///< 0 takes one from the game's seeded stream

    /// n particles from the authored shape, speed, size, lifetime and colour.
    void emit(int count);
    /// One particle exactly as given.
    void emit(const Vec3& position, const Vec3& velocity, float size, float lifetime,
              const Color& color);
    void play() { playing_ = true; }
    /// Stops emitting; live particles run out their lifetimes.
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    void clear() { count_ = 0; }

    int particleCount() const { return count_; }
    /// Particles the store holds without growing.
    int capacity() const { return static_cast<int>(live_.size()); }
    /// Advances by dt seconds (the frame hook does this with the game's delta time).
    void simulate(float dt);
    /// The live particles as drawn (size and colour over each lifetime), for
    /// the renderer; valid until the emitter next changes.
    ParticleBatch batch() const;

    void onCreated() override;
    void onFrame() override;
    void reflect(Reflector& r) override;

private:
    struct Live {
        Vec3 position{0.0f};
        Vec3 velocity{0.0f};
        float size = 0.0f;
        float age = 0.0f;
        float lifetime = 1.0f;
        Color color;
    };
    void ensureStore();

    std::vector<Live> live_;
    mutable std::vector<Particle> drawn_;  ///< filled by batch(), the only reader
    int count_ = 0;
    float pending_ = 0.0f;  ///< fraction of a particle owed by the rate
    bool playing_ = false;
    bool seeded_ = false;
    bool sized_ = false;
    int sizedFor_ = 0;  ///< maxParticles the store was last sized for
    Random random_;
};

}  // namespace engine
