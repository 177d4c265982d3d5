/*
 * Follows a finish gate from the player's crossing to the next level. The crossing records
 * progress; timed stages then show the victory image and the coin panel, where the sequence waits
 * for Call_Claim_cars before offering a car. Claim_car or LossIt ends it by loading the next
 * scene. Tests must keep that order: they run 3.2 s to reach the coin panel and 2.1 s more for the
 * offer. Crossings and buttons are direct calls, while time advances through run.
 */
#include "game/flow/on_trigger_collision.h"

#include "flow_fixture.h"

#include "engine/core/game_object.h"

namespace flowtest {
namespace {

class Finish : public FlowWorld {
protected:
    // The cars argument sets how many claim templates the gate gets; 0 gives the empty list used
    // by the last test.
    void build(int scene, int cars = 3) {
        startIn(scene);
        GameObject* o = w.createObject("FinishGate");
        gate = o->addComponent<BoxCollider>();
        gate->setTrigger(true);
        finish = o->addComponent<On_trigger_collision>();
        finish->loadingScreen = panel("Loading");
        // Starts active so that the first frame can be seen hiding it; the victory stage shows it
        // again.
        finish->Complete_Panel = panel("Complete", true);
        finish->Victory_Img = panel("Victory");
        finish->Coin_panel = panel("Coins");
        finish->Total_Coin_panel = panel("Total");
        finish->Car_Claim_panel = panel("Claim");
        finish->Car_Unlocked_panel = panel("Unlocked");
        finish->Controls_Panel = panel("Controls", true);
        finish->Car_claim_position = panel("Stand");
        // Set away from the origin, so an offered car found at (5, 0, 7) must have been put on the
        // stand.
        finish->Car_claim_position->transform().setPosition({5, 0, 7});
        finish->Particle_5 = panel("Streamers");
        finish->Claps_sound = panel("Applause");
        finish->level_sound = panel("Music", true);
        finish->After_Finish_camera = panel("FinishCamera");
        finish->After_Finish_camera_2 = panel("ClaimCamera");
        for (int k = 0; k < cars; ++k) {
            // Stand-ins for the display templates; a copy keeps the name.
            finish->car_Claim.emplace_back(w.createObject("Display" + std::to_string(k)));
        }
        // The player's car in slot 0 with its controller and HUD.
        player = carCollider("Car_0", true);
        GameObject* rig = w.createObject("PlayerController_Car_0");
        // Hangs under the controller rig but is hidden at the crossing, about two seconds before
        // the rig itself.
        hud = w.createObject("GamePanelUI", &rig->transform());
        rival = carCollider("Rival", false);
        frame();
    }
    // Calls the trigger callback directly, so it still reaches the component after the gate's
    // collider has been disabled.
    void cross(Collider* c) { finish->onVolumeEntered(*c); }

    BoxCollider* gate = nullptr;
    On_trigger_collision* finish = nullptr;
    Collider* player = nullptr;
    Collider* rival = nullptr;
    GameObject* hud = nullptr;
};

TEST_F(Finish, ARivalCrossingChangesNothing) {
    build(1);
    cross(rival);
    EXPECT_FALSE(finish->Finished());
    EXPECT_TRUE(gate->enabled());
    EXPECT_EQ(pref(ProgressStore::CurrentLevelNumber), 0);
}

TEST_F(Finish, FiresOnceRecordsProgressAndHidesTheCar) {
    build(3);
    EXPECT_FALSE(finish->Complete_Panel->activeSelf()) << "hidden at the first frame";
    cross(player);
    // The count of 1 below shows the second call was ignored by the component itself, not just
    // kept out by the disabled collider.
    cross(player);  // a second collider of the same car
    EXPECT_FALSE(gate->enabled());
    EXPECT_EQ(pref(ProgressStore::CurrentLevelNumber), 1);
    EXPECT_EQ(pref(ProgressStore::CurrentLevelNumberLock), 1);
    EXPECT_EQ(pref(ProgressStore::LevelIndexNumber), 3);
    EXPECT_FALSE(finish->Controls_Panel->activeSelf());
    EXPECT_FALSE(hud->activeSelf());
    // The collider sits on the Body child, so the car to check is its parent.
    EXPECT_FALSE(player->gameObject().transform().parent()->gameObject().activeSelf());
    EXPECT_TRUE(finish->Particle_5->activeSelf());
    EXPECT_TRUE(finish->Claps_sound->activeSelf());
}

TEST_F(Finish, ADeliveryWithoutItsTrailerDoesNotFinish) {
    build(6);
    finish->NeedsTrailer = true;
    // The player's car arrives towing nothing: the gate stays open for
    // when it comes back with the trailer (level 6's run covers that).
    cross(player);
    cross(player);
    // A refused crossing must not use up the single finish: the gate, the controls and the
    // progress stay as they were, and the third crossing below still counts.
    EXPECT_FALSE(finish->Finished());
    EXPECT_TRUE(gate->enabled());
    EXPECT_EQ(pref(ProgressStore::CurrentLevelNumber), 0);
    EXPECT_TRUE(finish->Controls_Panel->activeSelf());
    finish->NeedsTrailer = false;
    cross(player);
    EXPECT_TRUE(finish->Finished());
}

// Measured from the crossing: nothing at 1.9 s, victory and one advert by 2.1 s, coins in place of
// victory by 3.1 s.
TEST_F(Finish, TheVictorySequenceRunsOnItsTimes) {
    build(1);
    cross(player);
    run(1.9);
    EXPECT_FALSE(finish->Victory_Img->activeSelf());
    EXPECT_EQ(GoogleAdMobController::adcounter(w), 0);
    run(0.2);
    EXPECT_TRUE(finish->Victory_Img->activeSelf());
    EXPECT_TRUE(finish->Complete_Panel->activeSelf());
    EXPECT_FALSE(finish->level_sound->activeSelf());
    EXPECT_EQ(GoogleAdMobController::adcounter(w), 1);
    EXPECT_EQ(w.find("PlayerController_Car_0"), nullptr) << "the controller is hidden";
    run(1.0);
    EXPECT_FALSE(finish->Victory_Img->activeSelf());
    EXPECT_TRUE(finish->After_Finish_camera->activeSelf());
    EXPECT_TRUE(finish->Total_Coin_panel->activeSelf());
    EXPECT_TRUE(finish->Coin_panel->activeSelf());
    // It waits at the coin panel for its control.
    run(5.0);
    EXPECT_TRUE(finish->Coin_panel->activeSelf());
    EXPECT_FALSE(finish->Car_Claim_panel->activeSelf());
}

// The two seconds count from Call_Claim_cars, not from the crossing; 1.9 s and 2.1 s bracket them.
TEST_F(Finish, ClaimOfferComesTwoSecondsAfterTheControlAndSpawnsTheCar) {
    build(1);
    cross(player);
    run(3.2);
    finish->Call_Claim_cars();
    run(1.9);
    EXPECT_FALSE(finish->Car_Claim_panel->activeSelf());
    run(0.2);
    EXPECT_TRUE(finish->Car_Claim_panel->activeSelf());
    EXPECT_FALSE(finish->Coin_panel->activeSelf());
    EXPECT_TRUE(finish->After_Finish_camera_2->activeSelf());
    EXPECT_FALSE(finish->After_Finish_camera->activeSelf());
    EXPECT_EQ(finish->j, 0);  // a fresh store owns nothing
    ASSERT_NE(finish->OfferedCar(), nullptr);
    EXPECT_EQ(finish->OfferedCar()->transform().position(), Vec3(5, 0, 7));
}

// The calls are 0.5 s apart, so their passes fall due 2.0 s and 2.5 s after the first. The checks
// at 2.1 s and 2.6 s look after each one. Car 0 is owned, so both passes must settle on slot 1
// without moving further.
TEST_F(Finish, TwoClaimCallsOfferTheSameCarOnce) {
    build(1);
    Prefs::SetInt(ProgressStore::PurchasedVehicleKey(0), 1);
    cross(player);
    run(3.2);
    finish->Call_Claim_cars();
    run(0.5);
    finish->Call_Claim_cars();
    run(1.6);
    EXPECT_EQ(finish->j, 1);
    GameObject* first = finish->OfferedCar();
    run(0.5);
    EXPECT_EQ(finish->j, 1);
    EXPECT_NE(finish->OfferedCar(), nullptr);
    EXPECT_NE(finish->OfferedCar(), first) << "the second pass replaced the first copy";
    int copies = 0;
    // Objects already marked destroyed may still be in the list, so they are skipped. A copy keeps
    // its template's name, hence two matches.
    for (GameObject* o : w.objects())
        if (!o->destroyed() && o->name() == "Display1") ++copies;
    EXPECT_EQ(copies, 2) << "the template and one copy";
}

TEST_F(Finish, ClaimStoresTheCarShowsLoadingAndLoadsTheNextLevel) {
    build(1);
    cross(player);
    run(3.2);
    finish->Call_Claim_cars();
    run(2.1);
    finish->Claim_car();
    EXPECT_EQ(pref(ProgressStore::CurrentCar), 0);
    // This key proves the claim was stored, since it reads 0 in a fresh store; CurrentCar reads 0
    // either way.
    EXPECT_EQ(pref(ProgressStore::PurchasedVehicleKey(0)), 1);
    EXPECT_TRUE(finish->Car_Unlocked_panel->activeSelf());
    EXPECT_FALSE(finish->Car_Claim_panel->activeSelf());
    run(1.9);
    EXPECT_FALSE(finish->loadingScreen->activeSelf());
    run(0.2);
    EXPECT_TRUE(finish->loadingScreen->activeSelf());
    // The loading screen comes first and the scene changes later: at 2.1 s level 1 is still
    // active, at 3.1 s level 2 is.
    EXPECT_EQ(w.scenes().activeIndex(), 1);
    run(1.0);
    EXPECT_EQ(w.scenes().activeIndex(), 2);
    EXPECT_NE(w.find("Scene_Level2"), nullptr);
}

TEST_F(Finish, DecliningLoadsTheNextLevelAndChangesNoKeyButProgress) {
    build(4);
    cross(player);
    run(3.2);
    finish->Call_Claim_cars();
    run(2.1);
    // Progress was written at the crossing, so the snapshot already holds it. Comparing again
    // after the load shows nothing is written on the way out either.
    const auto before = prefs.entries();
    finish->LossIt();
    finish->Claim_car();  // too late: the way out is taken
    EXPECT_EQ(prefs.entries(), before);
    run(3.0);
    EXPECT_EQ(w.scenes().activeIndex(), 5);
    EXPECT_EQ(prefs.entries(), before);
}

TEST_F(Finish, AfterTheLastLevelComesTheFirst) {
    build(10);
    cross(player);
    run(3.2);
    finish->LossIt();
    run(3.0);
    EXPECT_EQ(w.scenes().activeIndex(), 1);
    // Wrapping to scene 1 does not touch the stored index, which still names the finished level.
    EXPECT_EQ(pref(ProgressStore::LevelIndexNumber), 10);
}

TEST_F(Finish, ANextLevelNotMadeYetLeadsToTheMenu) {
    // The world's probe looks names up in this set, so Level2 counts as having no content and the
    // way out falls back to scene 0.
    missing.insert("Level2");
    build(1);
    cross(player);
    run(3.2);
    finish->LossIt();
    run(3.0);
    EXPECT_EQ(w.scenes().activeIndex(), 0);
    EXPECT_EQ(pref(ProgressStore::CurrentLevelNumber), 1) << "the finish still counts";
}

TEST_F(Finish, WithNeitherNextLevelNorMenuTheLevelStaysUsable) {
    // With the fallback gone too, the load must be refused before the running scene is taken down,
    // and the loading screen hidden again.
    missing = {"Level2", "Menu"};
    build(1);
    cross(player);
    run(3.2);
    finish->LossIt();
    run(3.0);
    EXPECT_EQ(w.scenes().activeIndex(), 1);
    EXPECT_NE(w.find("Scene_Level1"), nullptr) << "the running scene was not torn down";
    EXPECT_FALSE(finish->loadingScreen->activeSelf());
}

// Works without a finish. The index is 6 before and after, so the proof is the gate: the test made
// it, not the scene builder, and a reload drops it.
TEST_F(Finish, RestartReloadsAtOnce) {
    build(6);
    finish->Restart();
    frame();
    EXPECT_EQ(w.scenes().activeIndex(), 6);
    EXPECT_EQ(w.find("FinishGate"), nullptr) << "a fresh copy of the scene";
}

TEST_F(Finish, AnEmptyClaimListOffersNothingAndStoresNoCar) {
    build(1, 0);
    cross(player);
    run(3.2);
    finish->Call_Claim_cars();
    run(2.1);
    EXPECT_EQ(finish->OfferedCar(), nullptr);
    finish->Claim_car();
    // HasKey is needed because GetInt returns 0 both for a missing key and for a stored car 0.
    EXPECT_FALSE(Prefs::HasKey(ProgressStore::CurrentCar));
}

}  // namespace
}  // namespace flowtest
