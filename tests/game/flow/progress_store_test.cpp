/*
 * Checks the saved-progress rules: defaults, repair of a bad coin balance, key spelling, and how a
 * finish moves the level count and lock. Prefs is shared by the whole process, so the fixture
 * points it at its own in-memory store before each test and detaches it afterwards. Tests write
 * and read through Prefs, with the ProgressStore call in between.
 */
#include "game/flow/progress_store.h"

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/prefs_store.h"

#include <gtest/gtest.h>

using engine::Prefs;

namespace {

class Progress : public ::testing::Test {
protected:
    void SetUp() override { Prefs::setStore(&store); }
    void TearDown() override { Prefs::setStore(nullptr); }
    engine::PrefsStore store;
};

TEST_F(Progress, FreshStoreDefaults) {
    EXPECT_EQ(Prefs::GetInt(ProgressStore::TotalCoin), 0);
    EXPECT_EQ(Prefs::GetInt(ProgressStore::CurrentCar), 0);
    EXPECT_EQ(Prefs::GetInt(ProgressStore::PurchasedVehicleKey(0)), 0);
    EXPECT_EQ(Prefs::GetInt(ProgressStore::CurrentLevelNumberLock), 0);
    EXPECT_EQ(Prefs::GetInt(ProgressStore::LevelIndexNumber), 0);
    // Comes after the reads on purpose: asking for a missing value must not create its key.
    EXPECT_FALSE(Prefs::HasKey(ProgressStore::TotalCoin));
}

TEST_F(Progress, ANegativeBalanceIsRepairedToZeroWithAnError) {
    // The last value is the smallest int, written as a subtraction because 2147483648 does not fit
    // in an int.
    for (int coins : {-1, -50, -2147483647 - 1}) {
        Prefs::SetInt(ProgressStore::TotalCoin, coins);
        engine::LogCapture log;
        ProgressStore::RepairStoredValues();
        EXPECT_EQ(Prefs::GetInt(ProgressStore::TotalCoin), 0) << coins;
        EXPECT_EQ(log.count("Total_Coin is " + std::to_string(coins) + " in the saved progress"),
                  1);
    }
}

// Repairing an empty store must not write a 0, and a balance of 150 passes through without an
// error.
TEST_F(Progress, RepairKeepsSoundValuesAndAddsNoKeys) {
    ProgressStore::RepairStoredValues();
    EXPECT_FALSE(Prefs::HasKey(ProgressStore::TotalCoin));
    Prefs::SetInt(ProgressStore::TotalCoin, 150);
    engine::LogCapture log;
    ProgressStore::RepairStoredValues();
    EXPECT_EQ(Prefs::GetInt(ProgressStore::TotalCoin), 150);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(Progress, IndexedKeysAppendPlainDecimal) {
    // Tests the literal spelling, because values saved under one spelling are not found under
    // another.
    EXPECT_EQ(ProgressStore::PurchasedVehicleKey(3), "PrchasedVehicle3");
    EXPECT_EQ(ProgressStore::PurchasedVehicleKey(12), "PrchasedVehicle12");
    EXPECT_EQ(ProgressStore::CameraIndexKey(0), "CameraIndex0");
}

// Progress counts finishes, not distinct levels, so level 3 twice gives 2.
TEST_F(Progress, FinishingTheSameLevelTwiceOpensTwoMoreSlots) {
    ProgressStore::UpdateLevelProgress(3);
    ProgressStore::UpdateLevelProgress(3);
    EXPECT_EQ(Prefs::GetInt(ProgressStore::CurrentLevelNumber), 2);
    EXPECT_EQ(Prefs::GetInt(ProgressStore::CurrentLevelNumberLock), 2);
    EXPECT_EQ(Prefs::GetInt(ProgressStore::LevelIndexNumber), 3);
}

TEST_F(Progress, LockBelowTheCountIsRaisedAndAboveIsKept) {
    struct Case {
        int count, lock, expectedCount, expectedLock;
    };
    // The count goes up by one and the lock becomes the larger of itself and the new count: 2 and
    // 5 give 3 and 5, while 7 and 3 give 8 and 8.
    for (auto c : {Case{0, 0, 1, 1}, Case{2, 5, 3, 5}, Case{5, 5, 6, 6}, Case{7, 3, 8, 8}}) {
        Prefs::SetInt(ProgressStore::CurrentLevelNumber, c.count);
        Prefs::SetInt(ProgressStore::CurrentLevelNumberLock, c.lock);
        ProgressStore::UpdateLevelProgress(4);
        EXPECT_EQ(Prefs::GetInt(ProgressStore::CurrentLevelNumber), c.expectedCount);
        EXPECT_EQ(Prefs::GetInt(ProgressStore::CurrentLevelNumberLock), c.expectedLock);
        EXPECT_EQ(Prefs::GetInt(ProgressStore::LevelIndexNumber), 4);
    }
}

}  // namespace
