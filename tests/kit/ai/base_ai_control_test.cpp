// What every driver shares: the combined pedal, the set-up of the base,
// and the boost switched by AI trigger volumes.

#include "ai_rig.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "kit/ai/ai_trigger.h"
#include "kit/ai/base_ai_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace aitest {
namespace {

using Torvek::AITrigger;
using Torvek::BaseAIControl;
using Torvek::GameBalance::BaseAIConfigAsset;

// Makes the combined pedal callable from a test and shows two pieces of inner state, the settings
// in use and the active trigger volume. The tests can then check why Boost() answers as it does,
// not only the answer.
class BaseProbe : public BaseAIControl {
public:
    using BaseAIControl::SetVertical;
    using BaseAIControl::Vertical;
    const Torvek::BaseAIConfig& Tuning() const { return baseAiConfig_; }
    // Null while the driver counts itself inside no trigger volume.
    AITrigger* Active() const { return activeTrigger_.get(); }
};

struct VerticalCase {
    float before;  ///< written first, so a stale pedal would show
    float written;
    // The pedal reads back without its sign: -0.7 written gives brakeReverse 0.7, acceleration 0
    // and a read back of +0.7. Which of the two pedals is down tells the direction.
    float acceleration, brakeReverse, readBack;
};

class CombinedPedal : public ::testing::TestWithParam<VerticalCase> {};

TEST_P(CombinedPedal, SplitsIntoThrottleOrBrakeAndReadsAsTheDemand) {
    const VerticalCase& c = GetParam();
    AIRig rig;
    auto* ai = rig.addDriver<BaseProbe>(*rig.addCar({0, 0, 0}), nullptr);
    // Puts a value on one pedal first. After 0.5 and then -0.7, an acceleration still at 0.5 would
    // mean the second write set the brake without releasing the throttle.
    ai->SetVertical(c.before);
    ai->SetVertical(c.written);
    EXPECT_FLOAT_EQ(ai->Acceleration(), c.acceleration);
    EXPECT_FLOAT_EQ(ai->BrakeReverse(), c.brakeReverse);
    EXPECT_FLOAT_EQ(ai->Vertical(), c.readBack);
    EXPECT_FLOAT_EQ(ai->Pitch(), 0);
}

// The first two cases swap from one pedal to the other, the third releases a full throttle to
// nothing, and the last goes from rest to full brake.
INSTANTIATE_TEST_SUITE_P(Cases, CombinedPedal,
                         ::testing::Values(VerticalCase{0.5f, -0.7f, 0, 0.7f, 0.7f},
                                           VerticalCase{-0.3f, 0.4f, 0.4f, 0, 0.4f},
                                           VerticalCase{1, 0, 0, 0, 0},
                                           VerticalCase{0, -1, 0, 1, 1}));

TEST(BaseAIControl, SetUpBindsTheCarAndTakesTheConfig) {
    AIRig rig;
    auto* config = rig.makeAsset<BaseAIConfigAsset>();
    // Set before the first step, because the driver takes its settings over during set-up.
    config->AIConfig.MinSpeed = 9;
    CarStub* car = rig.addCar({0, 0, 0});
    auto* ai = rig.addDriver<BaseProbe>(*car, config);
    // The capture starts before the step, since set-up runs inside it and its errors would
    // otherwise be missed.
    engine::LogCapture log;
    rig.step();
    EXPECT_TRUE(log.errors().empty());
    EXPECT_EQ(ai->Car(), car);
    EXPECT_EQ(car->CarControl(), ai);
    EXPECT_FLOAT_EQ(ai->Tuning().MinSpeed, 9);
}

TEST(BaseAIControl, SetUpWithoutConfigLogsAndDrivesOnTheDefaults) {
    AIRig rig;
    CarStub* car = rig.addCar({0, 0, 0});
    auto* ai = rig.addDriver<BaseProbe>(*car, nullptr);
    engine::LogCapture log;
    rig.step();
    // Compares the whole list, so a second error or a repeat of this one fails as well.
    EXPECT_EQ(log.errors(), std::vector<std::string>{"AIConfig not found"});
    EXPECT_TRUE(ai->enabled());
    EXPECT_EQ(car->CarControl(), ai);
    // With no asset given, the values built into the settings type must stay in force, and the
    // driver must remain enabled and bound to its car.
    EXPECT_FLOAT_EQ(ai->Tuning().MaxSpeed, 80);
    EXPECT_FLOAT_EQ(ai->Tuning().BetweenReverceTimeForReset, 6);
}

// Trigger volumes, their hooks called as the physics would call them.
class TriggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        car = rig.addCar({0, 0, 0});
        ai = rig.addDriver<BaseProbe>(*car, rig.makeAsset<BaseAIConfigAsset>());
        // Completes the driver's set-up, so the tests can call its volume hooks straight away.
        rig.step();
    }

    // Makes a trigger volume with the given chance of boost. It gets no position, because these
    // tests pass the collider to the hooks by hand and need no real overlap.
    engine::Collider& addTrigger(float probability, const std::string& name) {
        engine::GameObject* o = rig.world.createObject(name);
        auto* box = o->addComponent<engine::BoxCollider>();
        box->setTrigger(true);
        o->addComponent<AITrigger>()->BoostProbability = probability;
        return *box;
    }

    AIRig rig;
    CarStub* car = nullptr;
    BaseProbe* ai = nullptr;
};

TEST_F(TriggerTest, CertainBoostOnInsideOffOnLeaving) {
    engine::Random rng(3);
    ai->SetRandom(&rng);
    engine::Collider& boost = addTrigger(1, "Boost");
    EXPECT_TRUE(boost.gameObject().getComponent<AITrigger>()->Boost());
    ai->onVolumeEntered(boost);
    EXPECT_TRUE(ai->Boost());
    // The volume is remembered while the car is inside, which is how the driver later knows
    // whether a volume being left is the one that matters.
    EXPECT_EQ(ai->Active(), boost.gameObject().getComponent<AITrigger>());
    ai->onVolumeLeft(boost);
    EXPECT_FALSE(ai->Boost());
    EXPECT_EQ(ai->Active(), nullptr);
}

TEST_F(TriggerTest, ZeroProbabilityNeverTouchesBoostNorDraws) {
    // Two generators with the same seed give the same sequence. The driver uses one, the test
    // keeps the other as a reference, and their next values differ once the driver has drawn a
    // number the twin has not.
    engine::Random rng(3), twin(3);
    ai->SetRandom(&rng);
    engine::Collider& plain = addTrigger(0, "Plain");
    EXPECT_FALSE(plain.gameObject().getComponent<AITrigger>()->Boost());
    ai->onVolumeEntered(plain);
    EXPECT_FALSE(ai->Boost());
    // A volume without a chance of boost still becomes the active one. That is what lets it end
    // the boost of an earlier volume.
    EXPECT_EQ(ai->Active(), plain.gameObject().getComponent<AITrigger>());
    ai->onVolumeLeft(plain);
    EXPECT_FALSE(ai->Boost());
    EXPECT_EQ(rng.value(), twin.value());  // no draw was taken
}

TEST_F(TriggerTest, EnteringAnotherVolumeEndsTheBoostOfTheFirst) {
    engine::Random rng(3), twin(3);
    ai->SetRandom(&rng);
    engine::Collider& first = addTrigger(1, "First");
    engine::Collider& plain = addTrigger(0, "Plain");
    engine::Collider& other = addTrigger(0.5f, "Other");
    ai->onVolumeEntered(first);
    ASSERT_TRUE(ai->Boost());
    ai->onVolumeEntered(first);  // the active one again: no change, no new draw
    EXPECT_TRUE(ai->Boost());
    // Catches the twin up with the single draw of the first entry. A certain boost takes a draw
    // too, unlike a probability of 0, and the repeated entry must add none.
    twin.value();
    EXPECT_EQ(rng.value(), twin.value());
    ai->onVolumeLeft(other);  // not the active one: ignored
    EXPECT_TRUE(ai->Boost());
    EXPECT_EQ(ai->Active(), first.gameObject().getComponent<AITrigger>());
    ai->onVolumeEntered(plain);
    // The new volume replaces the old one on entry, without waiting for the old one to be left, so
    // overlapping volumes hand over at once.
    EXPECT_FALSE(ai->Boost());
    EXPECT_EQ(ai->Active(), plain.gameObject().getComponent<AITrigger>());
    ai->onVolumeLeft(first);  // left behind while inside the next one
    EXPECT_EQ(ai->Active(), plain.gameObject().getComponent<AITrigger>());
}

// A collider without an AITrigger must neither replace the active volume on entry nor clear it on
// leaving. The probability of 1 makes the boost certain, so no seeded generator is needed.
TEST_F(TriggerTest, ColliderWithoutTriggerIsIgnored) {
    engine::Collider& first = addTrigger(1, "First");
    engine::GameObject* wall = rig.world.createObject("Wall");
    engine::Collider* box = wall->addComponent<engine::BoxCollider>();
    ai->onVolumeEntered(first);
    ai->onVolumeEntered(*box);
    ai->onVolumeLeft(*box);
    EXPECT_TRUE(ai->Boost());
    EXPECT_EQ(ai->Active(), first.gameObject().getComponent<AITrigger>());
}

// A draw in between: Boost follows r < BoostProbability, r from the
// driver's own stream (one draw per entry).
TEST_F(TriggerTest, HalfChanceBoostFollowsTheSeededDraw) {
    engine::Collider& half = addTrigger(0.5f, "Half");
    int boosted = 0, missed = 0;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        // A fresh pair for each seed, so every round judges the first number of its own sequence
        // and does not depend on earlier rounds.
        engine::Random rng(seed), twin(seed);
        ai->SetRandom(&rng);
        ai->onVolumeEntered(half);
        const bool expected = twin.value() < 0.5f;
        EXPECT_EQ(ai->Boost(), expected) << "seed " << seed;
        (expected ? boosted : missed)++;
        // Both have drawn once by now, so their second numbers must agree. An extra or a missing
        // draw in the driver would shift its sequence and show here.
        EXPECT_EQ(rng.value(), twin.value()) << "one draw per entry, seed " << seed;
        ai->onVolumeLeft(half);
        EXPECT_FALSE(ai->Boost());
    }
    // The last generator went out of scope with the loop, so the driver must not keep pointing at
    // it.
    ai->SetRandom(nullptr);
    // Both outcomes were met, so the check above could fail either way.
    EXPECT_GT(boosted, 0);
    EXPECT_GT(missed, 0);
}

// Here the physics itself calls the hooks. The car coasts at 10 m/s along z through a volume
// centred at z = 15, and the boost is compared with the car's position after every step.
TEST(BaseAIControl, CarDrivingThroughABoostVolumeBoostsOnlyInside) {
    AIRig rig;
    CarStub* car = rig.addCar({0, 0, 0});
    rig.world.beginBatch();
    auto* body = car->gameObject().addComponent<engine::RigidBody>();
    body->setUseGravity(false);
    body->setMass(1200);
    auto* box = car->gameObject().addComponent<engine::BoxCollider>();
    box->setSize(AIRig::kBodySize);
    box->setCenter(Vec3(0, 1.5f, 0));  // clear of the floor
    rig.world.endBatch();
    body->setVelocity({0, 0, 10});
    auto* ai = rig.addDriver<BaseProbe>(*car, rig.makeAsset<BaseAIConfigAsset>());
    engine::Random rng(5);
    ai->SetRandom(&rng);

    engine::GameObject* volume = rig.world.createObject("BoostVolume");
    volume->transform().setPosition({0, 1.5f, 15});
    rig.world.beginBatch();
    auto* trigger = volume->addComponent<engine::BoxCollider>();
    // 10 m long around z = 15, so it spans z = 10 to 20. The car's box reaches 2.1 m either way
    // from its centre, which gives 10 - 2.1 = 7.9 and 20 + 2.1 = 22.1.
    trigger->setSize({6, 4, 10});
    trigger->setTrigger(true);
    volume->addComponent<AITrigger>()->BoostProbability = 1;
    rig.world.endBatch();

    // The car's box reaches the volume at z = 7.9 and leaves it at 22.1.
    bool boostedBefore = false, boostedInside = false, boostedAfter = false;
    for (int i = 0; i < 300; ++i) {
        rig.step();
        const float z = car->transform().position().z;
        if (ai->Boost()) {
            // The limits stand a little outside 7.9 and 22.1, and the inside range a little within
            // them, so a hook that comes a step early or late does not fail the test.
            if (z < 7.5f) boostedBefore = true;
            if (z > 9 && z < 21) boostedInside = true;
            if (z > 22.6f) boostedAfter = true;
        }
        // Well inside, the boost must hold on every step. The flag above would be content with a
        // single one.
        if (z > 12 && z < 18) {
            ASSERT_TRUE(ai->Boost()) << z;
        }
    }
    // Proves that the car really passed the volume. Had it stopped short, the check for boost
    // after leaving would pass without testing anything.
    EXPECT_GT(car->transform().position().z, 40);
    EXPECT_FALSE(boostedBefore);
    EXPECT_TRUE(boostedInside);
    EXPECT_FALSE(boostedAfter);
}

// A boost volume taken away while the car is inside ends the boost, as
// leaving it would.
struct RemovalCase {
    // Also serves as the test's name, so it must be unique and free of spaces.
    const char* what;
    bool wholeObject;  ///< destroy the volume's object, or only its AITrigger
};

class BoostVolumeRemoved : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(BoostVolumeRemoved, EndsTheBoost) {
    AIRig rig;
    // The car stands at the centre of the volume with no speed and no gravity, so only the removal
    // can end the boost, not the car moving out.
    CarStub* car = rig.addCar({0, 0, 15});
    rig.world.beginBatch();
    auto* body = car->gameObject().addComponent<engine::RigidBody>();
    body->setUseGravity(false);
    auto* box = car->gameObject().addComponent<engine::BoxCollider>();
    box->setSize(AIRig::kBodySize);
    box->setCenter(Vec3(0, 1.5f, 0));
    rig.world.endBatch();
    auto* ai = rig.addDriver<BaseProbe>(*car, rig.makeAsset<BaseAIConfigAsset>());
    engine::GameObject* volume = rig.world.createObject("BoostVolume");
    volume->transform().setPosition({0, 1.5f, 15});
    rig.world.beginBatch();
    auto* trigger = volume->addComponent<engine::BoxCollider>();
    trigger->setSize({6, 4, 10});
    trigger->setTrigger(true);
    auto* boost = volume->addComponent<AITrigger>();
    boost->BoostProbability = 1;
    rig.world.endBatch();
    // Gives the physics time to report the overlap. The assertion after it makes sure there is a
    // boost to lose.
    rig.step(5);
    ASSERT_TRUE(ai->Boost());
    if (GetParam().wholeObject)
        rig.world.destroy(volume);
    else
        rig.world.destroy(boost);
    rig.step(5);
    EXPECT_FALSE(ai->Boost());
    // Nor does a plain volume entered next bring it back.
    engine::GameObject* plain = rig.world.createObject("Plain");
    // The probability stays at its default here. Entering this volume makes the driver deal with
    // whatever it still holds from the removed one, which must not switch the boost on again.
    auto* plainBox = plain->addComponent<engine::BoxCollider>();
    plainBox->setTrigger(true);
    plain->addComponent<AITrigger>();
    ai->onVolumeEntered(*plainBox);
    EXPECT_FALSE(ai->Boost());
}

INSTANTIATE_TEST_SUITE_P(Cases, BoostVolumeRemoved,
                         ::testing::Values(RemovalCase{"volume_destroyed", true},
                                           RemovalCase{"trigger_component_destroyed", false}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace aitest
