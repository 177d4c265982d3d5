/*
 * Starts a level with a GameController and checks which car the player gets and how the keys
 * change that. The fixture creates the controller with a list of cars and a time scale label; the
 * first frame then picks the car from the stored Current_Car, hides the other listed cars and sets
 * up the player's rig. After that, F2 replaces the player's car with a copy, N moves on to the
 * next car, and the keypad changes the time scale. Prefs and the list must therefore be ready
 * before the first frame.
 */
#include "kit/player/game_controller.h"
#include "engine/audio/audio_listener.h"
#include "engine/ui/ui_text.h"
#include "kit/player/display_settings.h"
#include "kit/player/player_controller.h"
#include "rig_fixture.h"

namespace playertest {
namespace {

using Torvek::GameController;

class LevelStart : public RigWorld {
protected:
    /// The controller with its authored list; fields are set before creation.
    GameController* controller(std::vector<TestCar*> authored) {
        GameObject* o = w.createObject("GameController");
        // Every call makes a new label and overwrites the member, so a test that restarts the
        // controller has to keep the old pointer itself.
        label = w.createObject("TimeScale", &canvasObject->transform())->addComponent<UIText>();
        w.beginBatch();
        GameController* gc = o->addComponent<GameController>();
        for (TestCar* c : authored) gc->AllCars.emplace_back(c);
        gc->TimeScaleText = label;
        w.endBatch();
        return gc;
    }
    std::vector<TestCar*> cars(int n) {
        std::vector<TestCar*> out;
        for (int i = 0; i < n; ++i)
            out.push_back(car("Car_" + std::to_string(i), {i * 5.0f, 0, 0}));
        return out;
    }
    // Runs just the frame in which the key is down; the release is sent without a frame of its
    // own. The F2 tests that look at the respawned car run one more frame before they do so.
    void press(Key k) {
        input.keyEvent(k, true);
        frame();
        input.keyEvent(k, false);
    }
    UIText* label = nullptr;
};

TEST_F(LevelStart, StoredCarIsChosenAfterGapsCloseAndComputerCarsKeepRunning) {
    Prefs::SetInt("Current_Car", 2);
    std::vector<TestCar*> ten = cars(10);
    TestCar* rival = car("Rival", {0, 0, 50});
    GameController* gc = controller({});
    // An empty slot between the first and second car.
    gc->AllCars.emplace_back(ten[0]);
    // With this gap in place, index 2 would mean ten[1]. Expecting ten[2] shows that the empty
    // slot is removed before the stored index is applied.
    gc->AllCars.emplace_back(nullptr);
    for (int i = 1; i < 10; ++i) gc->AllCars.emplace_back(ten[i]);
    LogCapture log;
    frame();
    EXPECT_EQ(gc->PlayerCar1(), ten[2]);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ten[i]->gameObject().activeSelf(), i == 2) << i;
    EXPECT_TRUE(rival->gameObject().activeSelf());
    // Eleven entries went in, counting the empty slot. Closing it leaves ten, and the rival, which
    // was not listed, is added at the end as index 10 without being hidden.
    ASSERT_EQ(gc->AllCars.size(), 11u);
    EXPECT_EQ(gc->AllCars[10], rival);
    ASSERT_NE(gc->Player1(), nullptr);
    EXPECT_EQ(gc->Player1()->gameObject().name(), "PlayerController_Car_2");
    EXPECT_TRUE(log.contains("Player for Car_2 is initialized"));
    EXPECT_EQ(gc->Player1()->Car(), ten[2]);
    auto* listener = ten[2]->gameObject().getComponent<engine::AudioListener>();
    ASSERT_NE(listener, nullptr);
    EXPECT_TRUE(listener->enabled());
    EXPECT_EQ(gc->VehiclePrefabs().size(), gc->AllVehicles().size());
    EXPECT_TRUE(Torvek::DisplaySettings::of(w).keepScreenOn());
    // The label is hidden while time runs at its normal scale of 1.
    EXPECT_FALSE(label->gameObject().activeSelf());
}

class StoredCarOutside : public LevelStart, public ::testing::WithParamInterface<int> {};

TEST_P(StoredCarOutside, FallsBackToCarZeroWithAnError) {
    const int stored = GetParam();
    Prefs::SetInt("Current_Car", stored);
    std::vector<TestCar*> three = cars(3);
    GameController* gc = controller(three);
    LogCapture log;
    frame(2);
    EXPECT_EQ(gc->PlayerCar1(), three[0]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(three[i]->gameObject().activeSelf(), i == 0) << i;
    // Two frames have run and the message must appear once, so the error belongs to the start and
    // is not repeated.
    EXPECT_EQ(log.count("Current_Car " + std::to_string(stored) +
                        " is not one of this level's cars (0 to 2); car 0 is used"),
              1);
    ASSERT_NE(gc->Player1(), nullptr);
    EXPECT_EQ(gc->Player1()->Car(), three[0]);
    // The stored choice itself is kept for a level that has that car.
    EXPECT_EQ(Prefs::GetInt("Current_Car"), stored);
}

// Three cars make 0 to 2 valid: 3 is the first index past the end and -1 the first below it, while
// 5 and 99 lie further out.
INSTANTIATE_TEST_SUITE_P(Stored, StoredCarOutside, ::testing::Values(3, 5, -1, 99));

TEST_F(LevelStart, F2RespawnsTwoMetresHigherWithTheSameTiltAndANewRig) {
    std::vector<TestCar*> one = cars(1);
    GameController* gc = controller(one);
    frame();
    // A Ref turns false once its object has been destroyed, so the old rig and car can still be
    // tested after the respawn, when plain pointers would dangle.
    Ref<Torvek::InitializePlayer> oldRig(gc->Player1());
    Ref<GameObject> oldCar(&one[0]->gameObject());
    const Quat upsideDown = rot::euler(0, 30, 180);
    one[0]->transform().setPositionAndRotation({3, 1, 4}, upsideDown);
    press(Key::F2);
    frame();
    EXPECT_FALSE(oldCar);
    EXPECT_FALSE(oldRig);
    Torvek::CarController* fresh = gc->PlayerCar1();
    ASSERT_NE(fresh, nullptr);
    // Two metres are added to the height, so (3, 1, 4) becomes (3, 3, 4). The rotation is copied
    // as it was, which leaves the car upside down.
    EXPECT_TRUE(vec::approxEqual(fresh->transform().position(), {3, 3, 4}));
    EXPECT_TRUE(rot::approxEqual(fresh->transform().rotation(), upsideDown));
    // The copy takes over the same index in both lists. Cycling with N depends on that position.
    EXPECT_EQ(gc->AllCars[0], fresh);
    EXPECT_EQ(gc->AllVehicles()[0], fresh);
    ASSERT_NE(gc->Player1(), nullptr);
    EXPECT_EQ(gc->Player1()->Car(), fresh);
}

TEST_F(LevelStart, NCyclesFromTheLastCarToTheFirstAndMovesTheListener) {
    Prefs::SetInt("Current_Car", 2);
    std::vector<TestCar*> abc = cars(3);
    GameController* gc = controller(abc);
    frame();
    ASSERT_EQ(gc->PlayerCar1(), abc[2]);
    press(Key::N);
    EXPECT_EQ(gc->PlayerCar1(), abc[0]);
    // The listener of the car left behind stays on its object and is switched off, so just one of
    // the two hears the scene.
    EXPECT_FALSE(abc[2]->gameObject().getComponent<engine::AudioListener>()->enabled());
    EXPECT_TRUE(abc[0]->gameObject().getComponent<engine::AudioListener>()->enabled());
    EXPECT_EQ(gc->Player1()->Car(), abc[0]);
    EXPECT_TRUE(abc[0]->gameObject().activeSelf()) << "the car handed over wakes";
}

TEST_F(LevelStart, F2OnACarChosenOverHiddenOnesGivesAnActiveCarWithTheRig) {
    Prefs::SetInt("Current_Car", 2);
    std::vector<TestCar*> abc = cars(3);
    GameController* gc = controller(abc);
    // Cars 0 and 1 are inactive from here on, so copying one of them would show up as an inactive
    // car or a wrong name.
    frame();
    press(Key::F2);
    frame();
    Torvek::CarController* fresh = gc->PlayerCar1();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->gameObject().activeInHierarchy());
    EXPECT_EQ(fresh->VehicleName, "Car_2") << "a copy of the player's car, not of a hidden one";
    ASSERT_NE(gc->Player1(), nullptr);
    EXPECT_EQ(gc->Player1()->Car(), fresh);
}

TEST_F(LevelStart, NextCarAfterF2HandsOverAnActiveCar) {
    std::vector<TestCar*> abc = cars(3);
    GameController* gc = controller(abc);
    frame();
    // The copy has to take slot 0, since N then leads to abc[1]. That car was hidden at the start
    // and must be woken as it is handed over.
    press(Key::F2);
    press(Key::N);
    ASSERT_NE(gc->PlayerCar1(), nullptr);
    EXPECT_EQ(gc->PlayerCar1(), abc[1]);
    EXPECT_TRUE(abc[1]->gameObject().activeInHierarchy());
    EXPECT_EQ(gc->Player1()->Car(), abc[1]);
}

TEST_F(LevelStart, TheTimeScaleLabelCountsInTenthsAndOutlivesARestart) {
    GameController* first = controller(cars(1));
    frame();
    press(Key::KeypadMinus);
    press(Key::KeypadMinus);
    // The comparison is exact. Taking 0.1f from 1 twice in plain float arithmetic gives about
    // 0.79999995, so the result has to be brought back to a whole tenth.
    EXPECT_EQ(w.time().timeScale, 0.8f);
    EXPECT_EQ(label->text, "Time scale: 0.8");
    // A restart makes a new controller; the scale stays, and so must its label.
    UIText* oldLabel = label;
    // The scale is kept by the world and survives the controller, so the new controller has to
    // show its label at the start without a key press.
    w.destroyImmediate(&first->gameObject());
    controller(cars(1));
    frame();
    EXPECT_FALSE(oldLabel == label);
    EXPECT_TRUE(label->gameObject().activeSelf());
    EXPECT_EQ(label->text, "Time scale: 0.8");
}

TEST_F(LevelStart, TimeScaleStaysWithinBoundsAndTheLabelShowsWhileNotOne) {
    GameController* gc = controller(cars(1));
    (void)gc;
    frame();
    press(Key::KeypadPlus);
    EXPECT_FLOAT_EQ(w.time().timeScale, 1.1f);
    EXPECT_TRUE(label->gameObject().activeSelf());
    EXPECT_EQ(label->text, "Time scale: 1.1");
    press(Key::KeypadMinus);
    EXPECT_FALSE(label->gameObject().activeSelf());
    // A tenth more would be 2.05, so the upper bound of 2 applies. Further down, 0.15 less a tenth
    // would be 0.05, and the scale stops at 0.1.
    w.setTimeScale(1.95f);
    press(Key::KeypadPlus);
    EXPECT_EQ(w.time().timeScale, 2.0f);
    press(Key::KeypadPlus);
    EXPECT_EQ(w.time().timeScale, 2.0f);
    EXPECT_EQ(label->text, "Time scale: 2");
    w.setTimeScale(0.15f);
    press(Key::KeypadMinus);
    EXPECT_FLOAT_EQ(w.time().timeScale, 0.1f);
}

}  // namespace
}  // namespace playertest
