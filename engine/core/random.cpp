#include "engine/core/random.h"

#include "engine/core/world.h"

#include <algorithm>

namespace engine {
namespace {

uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

uint64_t rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

}  // namespace

void Random::setSeed(uint64_t seed) {
    for (auto& s : s_) s = splitmix(seed);
}

uint32_t Random::nextU32() {
    // xoshiro256**: fast, small state, good enough for games.
    uint64_t result = rotl(s_[1] * 5, 7) * 9;
    uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return static_cast<uint32_t>(result >> 32);
}

float Random::value() {
    // 24 bits over [0, 2^24 − 1] divided by 2^24 − 1 reaches 1 exactly.
    return static_cast<float>(nextU32() >> 8) / 16777215.0f;
}

float Random::range(float min, float max) {
    float v = min + (max - min) * value();
    // Rounding can carry the top of the range one step past an end.
    return std::clamp(v, std::min(min, max), std::max(min, max));
}

namespace {
// min + a number in 0..span − 1 (span up to 2^32), in 64 bits so that no
// step overflows whatever the ends.
int offset(int min, uint64_t span, uint32_t bits) {
    return static_cast<int>(static_cast<int64_t>(min) +
                            static_cast<int64_t>((static_cast<uint64_t>(bits) * span) >> 32));
}
}  // namespace

int Random::range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    return offset(min, static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min), nextU32());
}

int Random::rangeInclusive(int min, int max) {
    if (max < min) return min;
    return offset(min, static_cast<uint64_t>(static_cast<int64_t>(max) - min) + 1, nextU32());
}

namespace {
thread_local Random t_outside(1);
// Distinct from Random itself, so no other service shares the slot.
struct WorldRandom {
    Random stream{1};
};
}  // namespace

Random& Random::global() {
    World* w = World::current();
    return w ? global(*w) : t_outside;
}

Random& Random::global(World& world) {
    return world.service<WorldRandom>().stream;
}

void Random::worldCreated(World& world) {
    // A seed set before the world existed seeds the world.
    world.service<WorldRandom>().stream = t_outside;
}

}  // namespace engine
