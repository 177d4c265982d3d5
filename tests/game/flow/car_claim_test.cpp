#include "game/flow/car_claim.h"

#include "engine/core/prefs.h"
#include "engine/core/prefs_store.h"
#include "game/flow/progress_store.h"

#include <gtest/gtest.h>

using engine::Prefs;

namespace {

class Claim : public ::testing::Test {
protected:
    void SetUp() override { Prefs::setStore(&store); }
    void TearDown() override { Prefs::setStore(nullptr); }
    static void own(int car) { Prefs::SetInt(ProgressStore::PurchasedVehicleKey(car), 1); }
    static int owned(int car) { return Prefs::GetInt(ProgressStore::PurchasedVehicleKey(car)); }
    static int driven() { return Prefs::GetInt(ProgressStore::CurrentCar); }
    /// One finish: the offer, claimed.
    static int finishAndClaim(int n) {
        const int j = CarClaim::Find(n).j;
        CarClaim::Assign(j, n);
        return j;
    }
    engine::PrefsStore store;
};

TEST_F(Claim, FourCarsClaimedInTurnThenTheOwnershipResets) {
    EXPECT_EQ(finishAndClaim(4), 0);
    EXPECT_EQ(finishAndClaim(4), 1);
    EXPECT_EQ(finishAndClaim(4), 2);
    EXPECT_EQ(finishAndClaim(4), 3);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(owned(k), 1) << k;
    EXPECT_EQ(driven(), 3);
    // All four owned, the last one driven: car 0 is offered.
    EXPECT_EQ(finishAndClaim(4), 0);
    EXPECT_EQ(driven(), 0);
    // Driving car 0 with all owned: flags 1 to 3 go, the last car is offered.
    const CarClaim::Offer offer = CarClaim::Find(4);
    EXPECT_EQ(offer.j, 3);
    EXPECT_EQ(offer.Unlocked_car_counter, 4);
    EXPECT_EQ(owned(0), 1);
    for (int k = 1; k < 4; ++k) EXPECT_EQ(owned(k), 0) << k;
}

TEST_F(Claim, OwnerOfTheFirstTwoDrivingTheSecondIsOfferedTheThird) {
    own(0);
    own(1);
    Prefs::SetInt(ProgressStore::CurrentCar, 1);
    EXPECT_EQ(CarClaim::Find(4).j, 2);
}

TEST_F(Claim, OneCarNeverResetsAndIsOfferedAgain) {
    own(0);
    const CarClaim::Offer offer = CarClaim::Find(1);
    EXPECT_EQ(offer.j, 0);
    EXPECT_EQ(owned(0), 1);
    CarClaim::Assign(offer.j, 1);
    EXPECT_EQ(driven(), 0);
    EXPECT_EQ(owned(0), 1);
}

TEST_F(Claim, NothingOfferedClaimsTheLastCar) {
    // Every car owned and a middle car driven: the walk runs out... unless
    // the reset clears the flags first, which it does for n >= 2. With the
    // reset impossible (one car) and the car not driven, the walk ends at n.
    own(0);
    Prefs::SetInt(ProgressStore::CurrentCar, 5);
    EXPECT_EQ(CarClaim::Find(1).j, 1);
    CarClaim::Assign(1, 1);
    EXPECT_EQ(driven(), 0);
    EXPECT_EQ(owned(0), 1);
}

TEST_F(Claim, AnEmptyListOffersAndStoresNothing) {
    EXPECT_EQ(CarClaim::Find(0).j, 0);
    CarClaim::Assign(0, 0);
    EXPECT_TRUE(store.entries().empty());
}

}  // namespace
