/*
 * Tests the garage screen, where cars are browsed, bought and selected on a turntable that can be
 * dragged. The fixture builds the labels, panels, bars, camera and models, and open() attaches the
 * component and runs its first frame, so stored coins or a stored car must be written before
 * open(). Buttons are pressed by calling the component's methods directly. Results are read from
 * the preferences, the active flags of the objects, the bars' fill and, for dragging, the turn
 * rate and the camera's field of view.
 */
#include "game/flow/car_select.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/prefs_store.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/platform_services.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "game/ads/google_admob_controller.h"
#include "game/flow/progress_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A garage of five cars (prices 0, 100, 200, ...) with its labels, panels and bars.
class Garage : public ::testing::Test {
protected:
    // Each test begins with an empty store and every model hidden, so a model found active later
    // was switched on by the component.
    void SetUp() override {
        Log::setStderr(false);
        Prefs::setStore(&store);
        GameObject* cam = w.createObject("Main Camera");
        // open() hands over no camera, so the component has to find this one by itself.
        cam->setTag("MainCamera");
        camera = cam->addComponent<Camera>();
        balance = w.createObject("Balance")->addComponent<UIText>();
        cost = w.createObject("Cost")->addComponent<UIText>();
        buyPanel = w.createObject("BuyPanel");
        nextBtn = w.createObject("NextButton");
        mainMenu = w.createObject("Garage");
        levels = w.createObject("Levels");
        levels->setActive(false);
        // The loop runs over the addresses of the four fields, so that each assignment lands in
        // the fixture and not in a copy.
        for (auto* bar : {&speed, &brake, &engineBar, &nitro})
            *bar = w.createObject("Bar")->addComponent<UIImage>();
        table = w.createObject("Turntable");
        table->transform().setPosition({0, 0, 0});
        for (int i = 0; i < kCars; ++i) {
            // The models are children of the turntable and turn with it.
            GameObject* model = w.createObject("Car_" + std::to_string(i), &table->transform());
            model->setActive(false);
            models[i] = model;
        }
    }
    // Prefs keeps a plain pointer to this fixture's store, so it is cleared before the store is
    // destroyed.
    void TearDown() override { Prefs::setStore(nullptr); }

    // Adds the component and runs its set-up frame.
    Car_Select& open() {
        // The fields are filled after the component is added but before a frame runs, so its
        // set-up finds them complete.
        auto* c = table->addComponent<Car_Select>();
        c->Total_Coin = balance;
        c->vehicle_cost = cost;
        c->Buy_Panel = buyPanel;
        c->Next_btn = nextBtn;
        c->Mainmenu = mainMenu;
        c->Level_selection_panel = levels;
        c->vehicleRoot = &table->transform();
        c->spec_speed = speed;
        c->spec_break = brake;
        c->spec_engine = engineBar;
        c->spec_nitro = nitro;
        // Every number follows from the index: car 3 costs 300 and has the specs 13, 23, 33 and
        // 43, which the bars show as 0.13, 0.23, 0.33 and 0.43.
        for (int i = 0; i < kCars; ++i)
            c->Car_prefabs.push_back(
                {models[i], "Car " + std::to_string(i), 100 * i, 10 + i, 20 + i, 30 + i, 40 + i});
        run(1);
        return *c;
    }
    void run(int frames) { w.runFrames(frames, kDt); }
    // Counting the active models catches one left visible behind the current car, which a check of
    // the current model alone would miss.
    int shownModels() const {
        int n = 0;
        for (auto* m : models) n += m->activeSelf() ? 1 : 0;
        return n;
    }
    static int key(const std::string& k) { return Prefs::GetInt(k); }

    static constexpr int kCars = 5;
    // Declared before the world, so it is destroyed after it.
    PrefsStore store;
    World w;
    Camera* camera = nullptr;
    UIText *balance = nullptr, *cost = nullptr;
    GameObject *buyPanel = nullptr, *nextBtn = nullptr, *mainMenu = nullptr, *levels = nullptr;
    UIImage *speed = nullptr, *brake = nullptr, *engineBar = nullptr, *nitro = nullptr;
    GameObject* table = nullptr;
    GameObject* models[kCars] = {};
};

TEST_F(Garage, AFreshStoreShowsCarZeroFreeAndNoCoins) {
    Car_Select& g = open();
    EXPECT_EQ(balance->text, "0");
    EXPECT_EQ(g.car_index, 0);
    EXPECT_TRUE(models[0]->activeSelf());
    EXPECT_EQ(shownModels(), 1);
    EXPECT_FALSE(buyPanel->activeSelf());
    EXPECT_TRUE(nextBtn->activeSelf());
    // Car 0 has speed 10, shown as a tenth of the bar.
    EXPECT_FLOAT_EQ(speed->fillAmount, 0.10f);
    EXPECT_FLOAT_EQ(nitro->fillAmount, 0.40f);
}

TEST_F(Garage, BuyingAtExactlyTheBalanceSucceedsAndLeavesZero) {
    // Car 3 costs exactly 300, so this is the edge where the price equals the balance.
    Prefs::SetInt(ProgressStore::TotalCoin, 300);
    Car_Select& g = open();
    for (int i = 0; i < 3; ++i) g.Next_Vehicle();
    ASSERT_EQ(g.car_index, 3);
    EXPECT_TRUE(buyPanel->activeSelf());
    EXPECT_FALSE(nextBtn->activeSelf());
    EXPECT_EQ(cost->text, "300");
    g.Buy_Vehicle();
    // The purchase takes effect inside the call: keys and panels are checked before another frame
    // runs. The balance label is given a frame first.
    EXPECT_EQ(key(ProgressStore::TotalCoin), 0);
    EXPECT_EQ(key(ProgressStore::CurrentCar), 3);
    EXPECT_EQ(key(ProgressStore::PurchasedVehicleKey(3)), 1);
    EXPECT_FALSE(buyPanel->activeSelf());
    EXPECT_TRUE(nextBtn->activeSelf());
    run(1);
    EXPECT_EQ(balance->text, "0") << "the label follows the store every frame";
}

TEST_F(Garage, APurchaseWithoutEnoughCoinsChangesNothing) {
    // One coin short of the price of car 3.
    Prefs::SetInt(ProgressStore::TotalCoin, 299);
    Car_Select& g = open();
    for (int i = 0; i < 3; ++i) g.Next_Vehicle();
    g.Buy_Vehicle();
    EXPECT_EQ(key(ProgressStore::TotalCoin), 299);
    // HasKey is used because GetInt would read 0 both for a missing key and for a stored 0.
    EXPECT_FALSE(Prefs::HasKey(ProgressStore::CurrentCar));
    EXPECT_FALSE(Prefs::HasKey(ProgressStore::PurchasedVehicleKey(3)));
    EXPECT_TRUE(buyPanel->activeSelf());
    EXPECT_FALSE(nextBtn->activeSelf());
    run(1);
    EXPECT_EQ(cost->color, g.unaffordableColor) << "the price shows it is out of reach";
}

TEST_F(Garage, BrowsingWrapsBothWays) {
    struct Case {
        int start;
        int steps;  ///< + forward, - back
        int expected;
    };
    // With five cars: 4 forward 1 gives 0, 0 back 1 gives 4, and 4 back 1 gives 3 without
    // wrapping. A full turn of 5 from 2 returns to 2, and 11 back from 1 passes the start twice
    // and ends at 0.
    for (Case c : {Case{kCars - 1, +1, 0}, Case{0, -1, kCars - 1}, Case{kCars - 1, -1, kCars - 2},
                   Case{2, +kCars, 2}, Case{1, -2 * kCars - 1, 0}}) {
        // Each case gets a new component. No car is stored, so it opens on car 0 and is stepped
        // forward to the case's start.
        Car_Select& g = open();
        while (g.car_index != c.start) g.Next_Vehicle();
        for (int i = 0; i < std::abs(c.steps); ++i)
            c.steps > 0 ? g.Next_Vehicle() : g.Pre_Vehicle();
        EXPECT_EQ(g.car_index, c.expected) << "from " << c.start << " by " << c.steps;
        EXPECT_EQ(shownModels(), 1);
        EXPECT_TRUE(models[c.expected]->activeSelf());
        // The old component goes before the next case adds another to the same turntable. The
        // frame lets the removal take effect, and hiding the models restores the state SetUp left.
        w.destroy(&g);
        run(1);
        for (auto* m : models) m->setActive(false);
    }
}

TEST_F(Garage, EnteringWithCarThreeShowsItsStatsAndStepsToFour) {
    Prefs::SetInt(ProgressStore::CurrentCar, 3);
    Car_Select& g = open();
    EXPECT_EQ(g.car_index, 3);
    EXPECT_TRUE(models[3]->activeSelf());
    EXPECT_EQ(shownModels(), 1);
    EXPECT_FLOAT_EQ(speed->fillAmount, 0.13f);
    EXPECT_FLOAT_EQ(brake->fillAmount, 0.23f);
    EXPECT_FLOAT_EQ(engineBar->fillAmount, 0.33f);
    EXPECT_FLOAT_EQ(nitro->fillAmount, 0.43f);
    g.Next_Vehicle();
    EXPECT_EQ(g.car_index, 4);
    EXPECT_FLOAT_EQ(speed->fillAmount, 0.14f);
}

TEST_F(Garage, AStoredCarPastTheGarageShowsCarZeroAndKeepsTheKey) {
    // Valid indices are 0 to 4. The bad value changes what is shown but is not overwritten by
    // merely opening the garage.
    Prefs::SetInt(ProgressStore::CurrentCar, 7);
    Car_Select& g = open();
    EXPECT_EQ(g.car_index, 0);
    EXPECT_EQ(shownModels(), 1);
    EXPECT_EQ(key(ProgressStore::CurrentCar), 7);
}

TEST_F(Garage, SelectingCarZeroFlagsItOwned) {
    Car_Select& g = open();
    g.Select_Car();
    EXPECT_EQ(key(ProgressStore::CurrentCar), 0);
    EXPECT_EQ(key(ProgressStore::PurchasedVehicleKey(0)), 1);
    // The flag is written while the garage is open and no frame runs before the check, so stepping
    // to a car has to read its ownership afresh.
    Prefs::SetInt(ProgressStore::PurchasedVehicleKey(2), 1);
    g.Next_Vehicle();
    g.Next_Vehicle();
    EXPECT_FALSE(buyPanel->activeSelf()) << "a bought car offers the next control";
    g.Select_Car();
    EXPECT_EQ(key(ProgressStore::CurrentCar), 2);
}

TEST_F(Garage, PanelsSwitchAndButtonsReachTheirServices) {
    Car_Select& g = open();
    g.Next_Scene();
    EXPECT_FALSE(mainMenu->activeSelf());
    EXPECT_TRUE(levels->activeSelf());
    g.Back_menu();
    EXPECT_TRUE(mainMenu->activeSelf());
    EXPECT_FALSE(levels->activeSelf());
    g.Free_coins();
    // The button raises the same per-world flag the advert controller serves. No controller exists
    // in this world, so the request stays visible.
    EXPECT_EQ(GoogleAdMobController::adcounter(w), 1);
    EXPECT_EQ(key(ProgressStore::TotalCoin), 0) << "the advert grants nothing itself";
    EXPECT_FALSE(PlatformServices::of(w).quitRequested());
    g.Quit_Game();
    EXPECT_TRUE(PlatformServices::of(w).quitRequested());
}

TEST_F(Garage, TheIdleTurntableSettlesAtATenthOfADegreePerFrame) {
    Car_Select& g = open();
    // Five seconds, long enough for the turn rate to ease to its resting value of 0.1 and the view
    // to rest at 60 degrees.
    run(300);
    EXPECT_NEAR(g.x, 0.1f, 1e-3f);
    EXPECT_NEAR(camera->fieldOfView, 60.0f, 1e-3f);
    const Vec3 before = table->transform().eulerAngles();
    run(1);
    // The angle may wrap between the two readings. From 359.95 to 0.05 the difference is -359.9;
    // adding 360 gives 0.1, and fmod brings an unwrapped 360.1 back to 0.1 as well.
    const float turned = std::fmod(table->transform().eulerAngles().y - before.y + 360.0f, 360.0f);
    EXPECT_NEAR(turned, g.x, 1e-3f);
}

TEST_F(Garage, ADragTurnsAndZoomsAndAStationaryTouchKeepsBoth) {
    Car_Select& g = open();
    Input& input = Input::of(w);
    // The touch gets a frame of its own before it moves, so the drag starts from a known position.
    input.touchEvent(1, TouchPhase::Began, {500, 500});
    run(1);
    float px = 500;
    for (int i = 0; i < 60; ++i) {
        px += 30;  // far more than the 2 px a frame that counts
        input.touchEvent(1, TouchPhase::Moved, {px, 500});
        run(1);
    }
    EXPECT_NEAR(g.x, 10.0f, 0.5f) << "a drag turns up to ten degrees a frame";
    // Dragging narrows the view from 60 degrees towards 50, and it must not go below that.
    EXPECT_LT(camera->fieldOfView, 56.0f);
    EXPECT_GE(camera->fieldOfView, 50.0f);
    const float rate = g.x, fov = camera->fieldOfView;
    // No touch event is sent for this frame, which turns the phase to Stationary. The rate and the
    // view must hold their values exactly, not start easing back.
    run(1);  // the finger stays where it is
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Stationary);
    EXPECT_FLOAT_EQ(g.x, rate);
    EXPECT_FLOAT_EQ(camera->fieldOfView, fov);
    input.touchEvent(1, TouchPhase::Ended, {px, 500});
    // Two seconds without a touch: the rate falls from about 10 towards the idle 0.1, and the view
    // widens again towards 60.
    run(120);
    EXPECT_LT(g.x, 1.0f) << "released, it slows back to the idle turn";
    EXPECT_GT(camera->fieldOfView, 59.0f);
}

TEST_F(Garage, TwoFingersCountAsNoDrag) {
    Car_Select& g = open();
    Input& input = Input::of(w);
    input.touchEvent(1, TouchPhase::Began, {500, 500});
    input.touchEvent(2, TouchPhase::Began, {900, 500});
    run(1);
    for (int i = 0; i < 30; ++i) {
        // Five pixels a frame would count as a drag for a single finger, so it is the second
        // finger, though it never moves, that keeps the rate near idle.
        input.touchEvent(1, TouchPhase::Moved, {500.0f + 5 * i, 500});
        run(1);
    }
    EXPECT_LT(g.x, 0.2f);
}

TEST_F(Garage, TheMouseDragsTheTurntableOffAHandheld) {
    Car_Select& g = open();
    Input& input = Input::of(w);
    input.mouseMoved({400, 400});
    input.mouseButtonEvent(MouseButton::Left, true);
    run(1);
    for (int i = 0; i < 60; ++i) {
        // Moving left gives a negative rate, so this also checks the sign. The first pass stays at
        // 400; each later one moves 10 pixels.
        input.mouseMoved({400.0f - 10 * i, 400});
        run(1);
    }
    EXPECT_NEAR(g.x, -10.0f, 0.5f);
}

}  // namespace
