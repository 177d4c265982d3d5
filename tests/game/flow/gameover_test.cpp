/*
 * Plays two lose screens through to their next scene: gameover_script, opened by gameover_1
 * hazards, and Game_over_handler, opened by a flag or a direct call. In both fixtures build loads
 * a scene, wires placeholder panels into the screen and runs one frame, so the wiring has to come
 * before that frame. The tests then raise the game over, step time, call the button methods
 * themselves and read back panels, stored progress, the advert counter and the active scene. The
 * store starts empty for each test, so expected progress counts from 0.
 */
#include "game/flow/game_over_handler.h"
#include "game/flow/gameover_1.h"
#include "game/flow/gameover_script.h"

#include "flow_fixture.h"

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_text.h"

namespace flowtest {
namespace {

// The pointers here belong to the scene that build loaded. After a button has loaded another
// scene, or the same one again, check through the world or the store, or call build again to
// rebind them.
class GameOver : public FlowWorld {
protected:
    void build(int scene) {
        startIn(scene);
        GameObject* o = w.createObject("GameOver");
        screen = o->addComponent<gameover_script>();
        screen->loadingScreen = panel("Loading");
        screen->Gameover_panel = panel("Panel");
        screen->Wrecked_img = panel("Wrecked");
        screen->Skip_retry_panel = panel("Choices");
        // Starts active, as Controls does below, so that a later EXPECT_FALSE proves the screen
        // switched it off.
        screen->Yes_No_panel = panel("YesNo", true);
        screen->Car_Claim_panel = panel("Claim");
        screen->Car_Unlocked_panel = panel("Unlocked");
        screen->Car_claim_position = panel("Stand");
        screen->Hide_controls = panel("Controls", true);
        screen->After_Finish_camera = panel("Camera");
        screen->After_Finish_camera_2 = panel("ClaimCamera");
        GameObject* caption = w.createObject("Caption");
        caption->addComponent<RectTransform>();
        screen->level_number = caption->addComponent<UIText>();
        for (int k = 0; k < 3; ++k)
            screen->car_claim.emplace_back(w.createObject("Display" + std::to_string(k)));
        // Two hazards share one screen, which lets a test raise two requests before a single
        // frame.
        for (int k = 0; k < 2; ++k)
            hazards[k] = w.createObject("Rocks" + std::to_string(k))->addComponent<gameover_1>();
        player = carCollider("Car_0", true);
        // Car slot 0 alone gets a rig with a HUD under it, so the claim log is expected to name
        // slot 0 twice and slot 1 once.
        GameObject* rig = w.createObject("PlayerController_Car_0");
        w.createObject("GamePanelUI", &rig->transform());
        rival = carCollider("Rival", false);
        frame();
        // Drops what was logged while the scene was being set up, so count sees just the lines a
        // test causes.
        log.clear();
    }
    // Calls the volume callback directly; no physics overlap is needed, and the test decides how
    // many touches fall between two frames.
    void hit(int hazard, Collider* c) { hazards[hazard]->onVolumeEntered(*c); }
    // The single frame takes up the hazard's request, then 2.1 s (126 steps of 1/60 s) passes the
    // two-second wait before the choices.
    void toChoices() {
        hit(0, player);
        frame();
        run(2.1);
    }
    // Matches whole lines, so a longer line that merely contains the text is not counted.
    int count(const std::string& line) const {
        int n = 0;
        for (const LogLine& l : log.lines()) n += l.text == line ? 1 : 0;
        return n;
    }

    gameover_script* screen = nullptr;
    gameover_1* hazards[2] = {};
    Collider* player = nullptr;
    Collider* rival = nullptr;
    LogCapture log;
};

// Three frames leave time for a request to take effect, had the rival raised one.
TEST_F(GameOver, ARivalTouchingAHazardOnlyLogs) {
    build(2);
    hit(0, rival);
    frame(3);
    EXPECT_EQ(count("Collide"), 1);
    EXPECT_EQ(screen->checked_var, 0);
    EXPECT_FALSE(screen->Gameover_panel->activeSelf());
}

// Both touches come before the frame, so each logs its own line while the opening, and with it the
// advert count, happens once.
TEST_F(GameOver, TwoHazardsInOneFrameOpenTheScreenOnce) {
    build(3);
    hit(0, player);
    hit(1, player);
    EXPECT_FALSE(screen->Gameover_panel->activeSelf()) << "the request waits for the frame";
    frame();
    EXPECT_EQ(count("Collide"), 2);
    EXPECT_EQ(count("[gameover_script] Game over in level 3"), 1);
    EXPECT_TRUE(screen->Gameover_panel->activeSelf());
    EXPECT_TRUE(screen->Wrecked_img->activeSelf());
    EXPECT_FALSE(screen->Hide_controls->activeSelf());
    EXPECT_EQ(GoogleAdMobController::adcounter(w), 1);
    EXPECT_EQ(count("car_Claim3"), 3);
    EXPECT_EQ(count("car_Claim----i===0"), 2) << "slot 0 has a HUD: its line twice";
    EXPECT_EQ(count("car_Claim----i===1"), 1);
    // Later touches only log.
    hit(0, player);
    frame();
    EXPECT_EQ(count("[gameover_script] Game over in level 3"), 1);
}

// The 1.9 s and 0.2 s runs bracket the two-second delay: nothing at 1.9 s, the choices by 2.1 s.
TEST_F(GameOver, TheChoicesComeTwoSecondsLater) {
    build(2);
    EXPECT_EQ(screen->level_number->text, "LEVEL 2");
    hit(0, player);
    frame();
    run(1.9);
    EXPECT_FALSE(screen->Skip_retry_panel->activeSelf());
    run(0.2);
    EXPECT_TRUE(screen->Skip_retry_panel->activeSelf());
    EXPECT_FALSE(screen->Wrecked_img->activeSelf());
    EXPECT_FALSE(screen->Yes_No_panel->activeSelf());
    EXPECT_TRUE(screen->After_Finish_camera->activeSelf());
}

TEST_F(GameOver, SkipCountsAsProgressAndLoadsTheNextLevel) {
    build(4);
    toChoices();
    // Opening the screen has already counted one advert; from 0, the 1 expected below belongs to
    // the skip alone.
    GoogleAdMobController::adcounter(w) = 0;
    screen->Skip_level();
    // Were Home accepted after the skip, the final scene would be 0 instead of 5.
    screen->Home();  // a second way out is refused
    EXPECT_EQ(GoogleAdMobController::adcounter(w), 1);
    EXPECT_EQ(pref(ProgressStore::CurrentLevelNumber), 1);
    EXPECT_EQ(pref(ProgressStore::CurrentLevelNumberLock), 1);
    // The index stored is that of the level skipped, 4, not of the level about to load, 5.
    EXPECT_EQ(pref(ProgressStore::LevelIndexNumber), 4);
    run(0.9);
    EXPECT_FALSE(screen->loadingScreen->activeSelf());
    run(0.2);
    EXPECT_TRUE(screen->loadingScreen->activeSelf());
    run(1.0);
    EXPECT_EQ(w.scenes().activeIndex(), 5);
}

// Ten levels follow the menu, so 10 + 1 has no scene; the wrap goes to scene 1, not to the menu at
// 0.
TEST_F(GameOver, SkipInTheLastLevelLoadsTheFirst) {
    build(10);
    toChoices();
    screen->Skip_level();
    run(2.0);
    EXPECT_EQ(w.scenes().activeIndex(), 1);
    EXPECT_EQ(pref(ProgressStore::CurrentLevelNumber), 1);
}

TEST_F(GameOver, RetryOffersACarAndAClaimReloadsTheLevelWithIt) {
    build(2);
    // With car 0 already owned, the offer has to move on to slot 1, which is why j and the stored
    // car are 1 below.
    Prefs::SetInt(ProgressStore::PurchasedVehicleKey(0), 1);
    toChoices();
    screen->Retry();
    EXPECT_TRUE(screen->Car_Claim_panel->activeSelf());
    EXPECT_FALSE(screen->Skip_retry_panel->activeSelf());
    EXPECT_TRUE(screen->After_Finish_camera_2->activeSelf());
    EXPECT_EQ(screen->j, 1);
    ASSERT_NE(screen->OfferedCar(), nullptr);
    screen->Claim_car();
    EXPECT_EQ(pref(ProgressStore::CurrentCar), 1);
    EXPECT_EQ(pref(ProgressStore::PurchasedVehicleKey(1)), 1);
    EXPECT_EQ(pref(ProgressStore::CurrentLevelNumber), 0) << "a retry is no progress";
    run(2.0);
    EXPECT_EQ(w.scenes().activeIndex(), 2);
    EXPECT_EQ(w.find("GameOver"), nullptr) << "the level was loaded again";
}

TEST_F(GameOver, DecliningReloadsWithEveryKeyUnchanged) {
    build(1);
    toChoices();
    screen->Retry();
    // Taken after Retry, so it covers what the offer itself may have stored. Comparing whole
    // stores catches an added key as well as a changed one.
    const auto before = prefs.entries();
    screen->Lose_it();
    EXPECT_TRUE(screen->loadingScreen->activeSelf()) << "at once";
    run(2.6);
    EXPECT_EQ(w.scenes().activeIndex(), 1);
    EXPECT_EQ(prefs.entries(), before);
}

TEST_F(GameOver, RestartShowsTheLoadingScreenAtOnceHomeAfterHalfASecond) {
    build(3);
    toChoices();
    screen->Restart();
    EXPECT_TRUE(screen->loadingScreen->activeSelf());

    // Building again loads scene 3 afresh and rebinds screen, so Home is tested with a loading
    // screen that is hidden again.
    build(3);
    toChoices();
    screen->Home();
    run(0.4);
    EXPECT_FALSE(screen->loadingScreen->activeSelf());
    run(0.2);
    EXPECT_TRUE(screen->loadingScreen->activeSelf());
    run(1.0);
    EXPECT_EQ(w.scenes().activeIndex(), 0);
}

// Needs no collider or hazard: this screen is opened through Gameover_var or Game_Over, and the
// Player tag sits on the car object itself.
class Handler : public FlowWorld {
protected:
    void build(int scene) {
        startIn(scene);
        GameObject* o = w.createObject("Handler");
        screen = o->addComponent<Game_over_handler>();
        screen->Gameover_panel = panel("Panel");
        screen->Skip_retry_panel = panel("Choices");
        screen->ControlPanel = panel("Controls", true);
        screen->Loading_panel = panel("Loading");
        screen->vehicle_available_panel = panel("Available");
        screen->vehicle_unlock_panel = panel("Unlocked");
        screen->Car_claim_position = panel("Stand");
        for (int k = 0; k < 3; ++k)
            screen->Vehicle_Claim.emplace_back(w.createObject("Display" + std::to_string(k)));
        car = w.createObject("Car_0");
        car->setTag("Player");
        frame();
    }
    Game_over_handler* screen = nullptr;
    GameObject* car = nullptr;
};

TEST_F(Handler, GameOverTakesTheCarAwayOnce) {
    build(5);
    // The flag is kept per world. One frame consumes it and sets it back to 0, so the next frame
    // finds no request; the choices open in that same frame, without the two-second wait of
    // gameover_script.
    Game_over_handler::Gameover_var(w) = 1;
    frame();
    EXPECT_TRUE(car->destroyed() || w.findWithTag("Player") == nullptr);
    EXPECT_TRUE(screen->Gameover_panel->activeSelf());
    EXPECT_TRUE(screen->Skip_retry_panel->activeSelf());
    EXPECT_FALSE(screen->ControlPanel->activeSelf());
    EXPECT_EQ(Game_over_handler::Gameover_var(w), 0);
    EXPECT_EQ(GoogleAdMobController::adcounter(w), 0) << "this screen asks for no advert";
}

TEST_F(Handler, TheOfferIsShownSmallAndTheTemplateStaysAsAuthored) {
    build(5);
    screen->Game_Over();
    screen->Yes_btn();
    ASSERT_NE(screen->OfferedCar(), nullptr);
    EXPECT_EQ(screen->OfferedCar()->transform().localScale(), Vec3(0.6f));
    // The 0.6 scale belongs to the copy. Scaling the template instead would shrink it for later
    // offers too.
    EXPECT_EQ(screen->Vehicle_Claim[0]->transform().localScale(), Vec3(1.0f));
    screen->claim_panel();
    EXPECT_EQ(pref(ProgressStore::CurrentCar), 0);
    run(2.2);
    // Claiming a car reloads the level being played, so the index stays 5 where a skip would give
    // 6.
    EXPECT_EQ(w.scenes().activeIndex(), 5);
}

TEST_F(Handler, SkipCountsAndNoButtonDoesNot) {
    build(5);
    screen->Game_Over();
    screen->Skip_level();
    run(1.5);
    EXPECT_EQ(w.scenes().activeIndex(), 6);
    EXPECT_EQ(pref(ProgressStore::CurrentLevelNumber), 1);

    // The store outlives the second build, so the count is still 1 from the skip. No_btn also
    // moves on, from 6 to 7, but a count of 2 would mean it had recorded progress.
    build(6);
    screen->Game_Over();
    screen->No_btn();
    run(1.5);
    EXPECT_EQ(w.scenes().activeIndex(), 7);
    EXPECT_EQ(pref(ProgressStore::CurrentLevelNumber), 1);
}

}  // namespace
}  // namespace flowtest
