/*
 * Pins down the results of the kit's small helpers for numbers, vectors, layer masks, lists, game
 * objects, events and speed units. The tests share no state: they pass in literal values, and the
 * ones that need game objects build a World of their own. Where a formula is at stake, the
 * expected value is worked out again in the test and compared within a small tolerance or bit by
 * bit.
 */
#include "kit/core/extensions.h"
#include "kit/core/action_extentions.h"
#include "kit/core/kit_types.h"

#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

using engine::Vec3;

TEST(MathExtentions, RepeatWrapsIntoTheInclusiveRange) {
    struct Case {
        int value, min, max, expected;
    };
    // Both ends belong to the range, so 0..3 has a period of 4: 5 becomes 5 - 4 = 1, and -9
    // becomes -9 + 12 = 3. In 5..6 the period is 2, so 7 becomes 5.
    for (auto c : {Case{5, 0, 3, 1}, Case{-1, 0, 3, 3}, Case{2, 0, 3, 2}, Case{4, 0, 3, 0},
                   Case{-9, 0, 3, 3}, Case{0, 0, 0, 0}, Case{7, 5, 6, 5}}) {
        EXPECT_EQ(MathExtentions::Repeat(c.value, c.min, c.max), c.expected)
            << c.value << " in " << c.min << ".." << c.max;
    }
}

TEST(MathExtentions, EmptyRangeDoesNotHang) {
    // With max one below min the period max - min + 1 is 0, which a wrap could neither divide by
    // nor step along. The call must still return, here with 0.
    EXPECT_EQ(MathExtentions::Repeat(3, 0, -1), 0);
}

TEST(MathExtentions, Clamps) {
    EXPECT_EQ(MathExtentions::Clamp(-0.2f), 0.0f);
    EXPECT_EQ(MathExtentions::Clamp(1.7f), 1.0f);
    EXPECT_EQ(MathExtentions::Clamp(0.3f), 0.3f);
    EXPECT_EQ(MathExtentions::Clamp(5.0f, 0.0f, 3.0f), 3.0f);
    EXPECT_EQ(MathExtentions::Clamp(-1.0f, 0.0f, 3.0f), 0.0f);
    EXPECT_EQ(MathExtentions::AbsClamp(-0.4f), 0.4f);
    // The sign is dropped before the limit applies: -3 becomes 3 and then 1, where a plain Clamp
    // would give 0.
    EXPECT_EQ(MathExtentions::AbsClamp(-3.0f), 1.0f);
    EXPECT_EQ(MathExtentions::Abs(-4), 4);
}

// The 0..1 clamp answers as the library's fmin does, to the bit, for the
// values a simulation can produce: a changed bit would change a race.
TEST(MathExtentions, TheUnitClampKeepsTheLibrarysAnswerToTheBit) {
    const float inf = std::numeric_limits<float>::infinity();
    const float cases[] = {std::numeric_limits<float>::quiet_NaN(),
                           -0.0f,
                           0.0f,
                           std::numeric_limits<float>::denorm_min(),
                           0.5f,
                           std::nextafter(1.0f, 0.0f),
                           1.0f,
                           std::nextafter(1.0f, 2.0f),
                           inf,
                           -inf,
                           -1e-30f};
    for (float v : cases) {
        // NaN fails the comparison and reaches fmin, which returns its other argument, so NaN must
        // come out as 1. Negative zero is not below zero either and keeps its sign.
        const float expected = v < 0.0f ? 0.0f : std::fmin(v, 1.0f);
        const float got = MathExtentions::Clamp(v);
        // Compared as bits because == treats -0 and 0 as equal and would miss a lost sign.
        EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(expected)) << v;
    }
}

TEST(MathExtentions, ToIntTiesGoToEven) {
    struct Case {
        float value;
        int expected;
    };
    // Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. Other values go to the
    // nearest integer and are not truncated: 2.51 gives 3.
    for (auto c : {Case{2.5f, 2}, Case{3.5f, 4}, Case{-2.5f, -2}, Case{-3.5f, -4}, Case{2.51f, 3},
                   Case{2.49f, 2}, Case{0.5f, 0}, Case{-0.5f, 0}, Case{1.5f, 2}, Case{-7.2f, -7}}) {
        EXPECT_EQ(MathExtentions::ToInt(c.value), c.expected) << c.value;
    }
}

TEST(VectorExtentions, ZeroHeightKeepsTheGroundPlane) {
    EXPECT_EQ(VectorExtentions::ZeroHeight(Vec3(1, 2, 3)), Vec3(1, 0, 3));
}

TEST(VectorExtentions, SuperSmoothLerpWithAStillTargetIsAnExponentialFollow) {
    Vec3 current(10, 0, -4), target(2, 1, 3);
    float t = 0.02f, speed = 5.0f;
    Vec3 r = VectorExtentions::SuperSmoothLerp(current, target, target, t, speed);
    // The old and new target are the same, so the motion term drops out and the gap shrinks by
    // exp(-0.02 * 5), about 0.905: x goes from 10 to about 9.24.
    Vec3 expected = target + (current - target) * std::exp(-t * speed);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[i], expected[i], 1e-5f);
}

TEST(VectorExtentions, SuperSmoothLerpCarriesTheTargetsMotion) {
    // Already on a target moving at constant speed: the follower stays on it.
    Vec3 old(0, 0, 0), now(1, 0, 0);
    Vec3 r = VectorExtentions::SuperSmoothLerp(old, old, now, 0.1f, 3.0f);
    EXPECT_LT(std::abs(r.x - now.x), std::abs(old.x - now.x));
    // The formula by hand.
    float k = 0.3f;
    // Here k is t * speed = 0.1 * 3, and f is the target's step divided by k, about 3.33. The
    // result is 1 - 3.33 + 3.33 * 0.741, so x moves from 0 to about 0.136.
    Vec3 f = (now - old) / k;
    Vec3 expected = now - f + (old - old + f) * std::exp(-k);
    EXPECT_NEAR(r.x, expected.x, 1e-5f);
}

TEST(MaskExtentions, LayerInMaskUsesTheLayerModulo32) {
    engine::LayerMask mask(0b10u);
    EXPECT_TRUE(MaskExtentions::LayerInMask(mask, 1));
    // 33 modulo 32 is 1, the set bit, while 32 below wraps to the clear bit 0.
    EXPECT_TRUE(MaskExtentions::LayerInMask(mask, 33));
    EXPECT_FALSE(MaskExtentions::LayerInMask(mask, 0));
    EXPECT_FALSE(MaskExtentions::LayerInMask(mask, 32));
    EXPECT_TRUE(MaskExtentions::LayerInMask(engine::LayerMask(1u << 31), 31));
}

TEST(ArrayExtentions, AddReturnsANewLongerList) {
    std::vector<int> a{1, 2};
    auto b = ArrayExtentions::Add(a, 3);
    EXPECT_EQ(b, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(a, (std::vector<int>{1, 2}));
    // A null list counts as empty. The element type is spelled out because nullptr gives nothing
    // to deduce it from.
    EXPECT_EQ(ArrayExtentions::Add<int>(nullptr, 7), std::vector<int>{7});
}

TEST(OtherExtentions, SetLayerRecursivelyReachesEveryDescendant) {
    engine::World w;
    auto* root = w.createObject("root");
    auto* a = w.createObject("a", &root->transform());
    // b hangs under a, not under root, so a helper that stopped at direct children would leave its
    // layer unchanged.
    auto* b = w.createObject("b", &a->transform());
    OtherExtentions::SetLayerRecursively(root, 9);
    EXPECT_EQ(root->layer(), 9);
    EXPECT_EQ(a->layer(), 9);
    EXPECT_EQ(b->layer(), 9);
    OtherExtentions::SetActive(&b->transform(), false);
    EXPECT_FALSE(b->activeSelf());
}

TEST(ActionExtentions, SafeInvokeWithoutSubscribersDoesNothing) {
    engine::Event<int> gear;
    Torvek::ActionExtentions::SafeInvoke(gear, 3);
    int got = 0;
    auto s = gear.subscribe([&](int g) { got = g; });
    Torvek::ActionExtentions::SafeInvoke(gear, 4);
    EXPECT_EQ(got, 4);
    gear.unsubscribe(s);
}

TEST(SpeedConstants, MilesPerHourIsTheInverseOfTheMetresPerSecondInAMile) {
    EXPECT_FLOAT_EQ(Torvek::C::KPHMult, 3.6f);
    // One mile per hour is 0.44704 m/s, so the factor from m/s is about 2.237.
    EXPECT_FLOAT_EQ(Torvek::C::MPHMult, 1.0f / 0.44704f);
}

TEST(TransformExtensions, SetAnchoredYKeepsX) {
    engine::World w;
    auto* rect = w.createObject("panel")->addComponent<engine::RectTransform>();
    rect->setAnchoredPosition({120.0f, -40.0f});
    TransformExtensions::SetAnchoredY(rect, 300.0f);
    EXPECT_EQ(rect->anchoredPosition(), engine::Vec2(120.0f, 300.0f));
}
