#pragma once
// Seeded uniform random numbers. The game uses one process-wide stream
// (seeded by --seed) so runs are reproducible; tests may make their own.

#include <cstdint>

namespace engine {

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

    /// The process-wide stream.
    static Random& global();

private:
    uint64_t s_[4];
};

}  // namespace engine
