/*
 * Compares FlatFrame::toLocal with the full inverse of the same pose and expects x and z to agree
 * to the last bit. The random inputs go from a car's ordinary poses, through a car under a scaled
 * and tilted parent, to matrices that are no pose at all. The two Transform tests share
 * expectSameAsInverse, which also expects a y of zero; the matrix tests call glm::inverse
 * directly.
 */
#include "kit/ai/flat_frame.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

using engine::Vec3;
using Torvek::FlatFrame;

namespace {

// Compared as integers, 0 and −0 count as different and a NaN equals one with the same bits; a
// float == does neither.
uint32_t bits(float v) {
    return std::bit_cast<uint32_t>(v);
}

// The frame's two coordinates against the full inverse's, to the bit.
void expectSameAsInverse(const engine::Transform& t, const Vec3& p) {
    const Vec3 full = t.inverseTransformPoint(p);
    const Vec3 flat = FlatFrame(t).toLocal(p);
    EXPECT_EQ(bits(full.x), bits(flat.x)) << full.x << " vs " << flat.x;
    EXPECT_EQ(bits(full.z), bits(flat.z)) << full.z << " vs " << flat.z;
    EXPECT_EQ(flat.y, 0.0f);
}

TEST(FlatFrame, GivesTheInversesBitsForCarsPosesAndPoints) {
    engine::Log::setStderr(false);
    engine::World world;
    engine::Transform& car = world.createObject("Car")->transform();
    engine::Random random(7);
    for (int i = 0; i < 2000; ++i) {
        // Headings all round, pitch and roll as on banked, bumpy roads, far
        // from the origin as on a long circuit.
        const Vec3 euler(random.range(-25.0f, 25.0f), random.range(-180.0f, 180.0f),
                         random.range(-25.0f, 25.0f));
        car.setPositionAndRotation(
            Vec3(random.range(-3000.0f, 3000.0f), random.range(-50.0f, 200.0f),
                 random.range(-3000.0f, 3000.0f)),
            engine::rot::euler(euler));
        const Vec3 offset(random.range(-60.0f, 60.0f), random.range(-5.0f, 5.0f),
                          random.range(-60.0f, 60.0f));
        expectSameAsInverse(car, car.position() + offset);
        // The EXPECTs in the helper don't end the loop, so this stops at the first bad pose.
        if (HasFailure()) return;
    }
}

TEST(FlatFrame, GivesTheInversesBitsUnderAScaledTurnedParent) {
    engine::Log::setStderr(false);
    engine::World world;
    engine::Transform& rig = world.createObject("Rig")->transform();
    engine::Transform& car = world.createObject("Car", &rig)->transform();
    rig.setLocalPosition({12.5f, -3, 400});
    rig.setLocalRotation(engine::rot::angleAxis(33, Vec3(0.2f, 1, 0.1f)));
    // Unequal scale above a turned child generally leaves the child's axes no longer at right
    // angles, so a transposed rotation would not do as the inverse.
    rig.setLocalScale({1.5f, 0.75f, 2});
    engine::Random random(11);
    for (int i = 0; i < 500; ++i) {
        car.setLocalPosition(Vec3(random.range(-100.0f, 100.0f), 0, random.range(-100.0f, 100.0f)));
        car.setLocalRotation(engine::rot::euler(Vec3(0, random.range(-180.0f, 180.0f), 0)));
        car.setLocalScale(Vec3(random.range(0.5f, 2.0f)));
        expectSameAsInverse(car, Vec3(random.range(-500.0f, 500.0f), random.range(-10.0f, 10.0f),
                                      random.range(-500.0f, 500.0f)));
        if (HasFailure()) return;
    }
}

TEST(FlatFrame, GivesTheInversesBitsForAnyMatrix) {
    // Every entry its own, bottom row too, so no term drops out as a zero.
    engine::Random random(5);
    for (int i = 0; i < 2000; ++i) {
        engine::Mat4 m;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) m[c][r] = random.range(-4.0f, 4.0f);
        const Vec3 p(random.range(-50.0f, 50.0f), random.range(-50.0f, 50.0f),
                     random.range(-50.0f, 50.0f));
        // Taking the Vec3 drops w without dividing by it. The random bottom row generally makes w
        // differ from 1, so a divide on one side only would show.
        const Vec3 full = Vec3(glm::inverse(m) * engine::Vec4(p, 1.0f));
        const Vec3 flat = FlatFrame(m).toLocal(p);
        ASSERT_EQ(bits(full.x), bits(flat.x)) << i;
        ASSERT_EQ(bits(full.z), bits(flat.z)) << i;
    }
}

TEST(FlatFrame, AFlattenedPoseGivesWhatTheInverseGives) {
    // A pose squashed to nothing has no inverse: neither answer is a number.
    engine::Mat4 m(1.0f);
    // A zero y column makes the determinant 0, and dividing by it gives infinities or NaN.
    m[1] = engine::Vec4(0, 0, 0, 0);
    const Vec3 full = Vec3(glm::inverse(m) * engine::Vec4(3, 4, 5, 1));
    const Vec3 flat = FlatFrame(m).toLocal(Vec3(3, 4, 5));
    // Only finiteness is compared, since the bits of a NaN may differ between two ways of working
    // it out.
    EXPECT_EQ(std::isfinite(full.x), std::isfinite(flat.x));
    EXPECT_EQ(std::isfinite(full.z), std::isfinite(flat.z));
    EXPECT_FALSE(std::isfinite(flat.x) && std::isfinite(flat.z));
}

}  // namespace
