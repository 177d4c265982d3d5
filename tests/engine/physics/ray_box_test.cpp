// The wheel rays' box test must answer as Bullet's own ray-box test does,
// to the bit: the wheels' contact points and normals come from it.

#include "engine/physics/ray_box.h"

#include <LinearMath/btAabbUtil2.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

using engine::detail::rayCentredBox;

namespace {

bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Answer {
    bool hit = false;
    btScalar param = 1;
    btVector3 normal{7, 7, 7};
};

Answer bullets(const btVector3& from, const btVector3& to, const btVector3& half) {
    Answer a;
    a.hit = btRayAabb(from, to, -half, half, a.param, a.normal);
    return a;
}

Answer ours(const btVector3& from, const btVector3& to, const btVector3& half) {
    Answer a;
    a.hit = rayCentredBox(from, to, half, a.param, a.normal);
    return a;
}

::testing::AssertionResult sameAnswer(const btVector3& from, const btVector3& to,
                                      const btVector3& half) {
    const Answer want = bullets(from, to, half), got = ours(from, to, half);
    bool same = want.hit == got.hit;
    if (want.hit && got.hit) {
        same = same && sameBits(want.param, got.param);
        for (int i = 0; i < 3; ++i) same = same && sameBits(want.normal[i], got.normal[i]);
    }
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "from (" << from.x() << ", " << from.y() << ", " << from.z() << ") to (" << to.x()
           << ", " << to.y() << ", " << to.z() << ") half (" << half.x() << ", " << half.y() << ", "
           << half.z() << "): hit " << want.hit << "/" << got.hit << " at " << want.param << "/"
           << got.param;
}

}  // namespace

// Rays that graze, start on a face or a corner, run along a face, start
// inside, end inside, miss on one side, or meet two faces at once.
TEST(RayCentredBox, EdgeCasesAnswerAsBulletDoes) {
    const btVector3 half(1, 0.5f, 2);
    const struct {
        btVector3 from, to;
    } cases[] = {
        {{0, 2, 0}, {0, -2, 0}},          // straight down through the top
        {{0, 0.5f, 0}, {0, -1, 0}},       // starting on the top face
        {{1, 0.5f, 2}, {-1, -0.5f, -2}},  // from a corner through the centre
        {{0, 0, 0}, {0, -3, 0}},          // from inside
        {{0, 3, 0}, {0, 0, 0}},           // ending inside
        {{0, 3, 0}, {0, 0.5f, 0}},        // ending on the top face
        {{2, 0.5f, 0}, {-2, 0.5f, 0}},    // along the top face
        {{2, 0.6f, 0}, {-2, 0.6f, 0}},    // just over it
        {{3, 3, 0}, {-3, -3, 0}},         // through an edge, two faces tie
        {{3, 2.5f, 5}, {-3, -2.5f, -5}},  // through a corner, three faces tie
        {{5, 0, 0}, {4, 0, 0}},           // short of the box
        {{-0.0f, 2, -0.0f}, {0, -2, 0}},  // signed zeros
        {{0, -2, 0}, {0, 2, 0}},          // up through the bottom
        {{0, 2, 0}, {0, 2, 0}},           // no length
    };
    for (const auto& c : cases) EXPECT_TRUE(sameAnswer(c.from, c.to, half));
}

// Many rays from a fixed seed, their ends on a coarse grid so that faces,
// edges and corners are met exactly, and off it.
TEST(RayCentredBox, SeededRaysAnswerAsBulletDoes) {
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> grid(-8, 8);
    std::uniform_real_distribution<float> any(-4, 4);
    std::uniform_real_distribution<float> size(0.05f, 3);
    int hits = 0, misses = 0;
    for (int n = 0; n < 20000; ++n) {
        const btVector3 half(size(rng), size(rng), size(rng));
        btVector3 from, to;
        for (int i = 0; i < 3; ++i) {
            const bool onGrid = n % 2 == 0;
            from[i] = onGrid ? half[i] * 0.5f * float(grid(rng)) : any(rng);
            to[i] = onGrid ? half[i] * 0.5f * float(grid(rng)) : any(rng);
        }
        ASSERT_TRUE(sameAnswer(from, to, half)) << "ray " << n;
        (bullets(from, to, half).hit ? hits : misses)++;
    }
    EXPECT_GT(hits, 2000);
    EXPECT_GT(misses, 2000);
}
