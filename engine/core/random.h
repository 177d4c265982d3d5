#pragma once
// Seeded uniform random numbers. The game uses one stream per world (seeded
// by --seed) so runs are reproducible; tests may make their own.

#include <cstdint>

namespace engine {

class World;

class Random {
public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed);

    /// 0..1, both ends included.
    float value();
    /// min..max, both ends included.
    float range(float min, float max);
    /// min..max − 1 (max excluded); min when max <= min.
    int range(int min, int maxExclusive);
    /// min..max, both ends included.
    int rangeInclusive(int min, int max);
    uint32_t nextU32();

    /// The current world's stream (World::current()); outside any world,
    /// this thread's, which a world made later on the thread starts from.
    static Random& global();
    static Random& global(World& world);
    static void worldCreated(World& world);

private:
    uint64_t s_[4];
};

}  // namespace engine
