/*
 * Checks how UserInput turns axes, keys, touches and mouse movement into driving values, camera
 * rotation and commands for its car. Each test sets the raw input, runs frames and reads the
 * driver's getters, since input is sampled once a frame. Steering has two stages: a target read
 * from the input, and a value that moves towards it over game time. Later tests bind a car and
 * check who ends up as its control source, and that commands such as reset and change of view
 * depend on that binding.
 */
#include "kit/player/user_input.h"
#include "kit/ai/race_ai_control.h"
#include "kit/player/custom_button.h"
#include "kit/player/mobile_ui.h"
#include "rig_fixture.h"

namespace playertest {
namespace {

using Torvek::MobileUI;
using Torvek::UserInput;

class DriverInput : public RigWorld {
protected:
    // With no car given the driver stays unbound: it still samples steering, pedals and camera,
    // but runs no commands.
    UserInput* driver(TestCar* bound = nullptr) {
        GameObject* o = w.createObject("Input");
        auto* u = o->addComponent<UserInput>();
        if (bound) u->Initialize(bound);
        return u;
    }
    /// The on-screen panel with steering, pedals, hand brake and boost buttons.
    MobileUI* panel() {
        // The panel fills the canvas, so the button corners below are screen positions. Each
        // button is 200 by 100: Left covers x 0 to 200, Right 300 to 500, Brake 1400 to 1600 and
        // Gas 1700 to 1900, all with y 0 to 100. The touch points in the tests rely on these
        // numbers.
        GameObject* o = w.createObject("MobileUI", &canvasObject->transform());
        auto* rt = o->addComponent<RectTransform>();
        rt->setAnchors({0, 0}, {1, 1});
        rt->setSizeDelta({0, 0});
        // The batch stays open until the button fields are filled, so the panel does not start
        // with them empty.
        w.beginBatch();
        auto* ui = o->addComponent<MobileUI>();
        ui->LeftButton = button<CustomButton>("Left", {0, 0}, &o->transform());
        ui->RightButton = button<CustomButton>("Right", {300, 0}, &o->transform());
        ui->BrakeButton = button<CustomButton>("Brake", {1400, 0}, &o->transform());
        ui->AccelerometrButton = button<CustomButton>("Gas", {1700, 0}, &o->transform());
        w.endBatch();
        return ui;
    }
};

TEST_F(DriverInput, SteeringReachesFullLockInATenthAndCrossesInAFifth) {
    UserInput* u = driver();
    input.setAxisOverride("Horizontal", 1);
    frame();  // samples the target; steering follows one frame late
    EXPECT_EQ(u->Horizontal(), 0.0f);
    // Five steps of 1/6 give about 0.83, still short of full lock.
    frame(5);
    EXPECT_LT(u->Horizontal(), 1.0f);
    frame();  // 6 × 1/60 s = 0.1 s of movement
    EXPECT_NEAR(u->Horizontal(), 1.0f, 1e-5f);
    input.setAxisOverride("Horizontal", -1);
    // 1 - 11/6 is about -0.83; the thirteenth frame makes the twelfth step and arrives at -1.
    frame(12);  // one frame late, then 11 frames of 1/6 each
    EXPECT_GT(u->Horizontal(), -1.0f);
    frame();  // 0.2 s of movement from lock to lock
    EXPECT_NEAR(u->Horizontal(), -1.0f, 1e-5f);
}

// The target is sampled even while time stands still; only the movement towards it needs game
// time.
TEST_F(DriverInput, SteeringHoldsAtTimeScaleZero) {
    UserInput* u = driver();
    w.setTimeScale(0);
    input.setAxisOverride("Horizontal", 1);
    frame(30);
    EXPECT_EQ(u->TargetHorizontal(), 1.0f);
    EXPECT_EQ(u->Horizontal(), 0.0f);
}

TEST_F(DriverInput, BothSteeringButtonsSteerLeft) {
    input.setMobilePlatform(true);
    panel();
    UserInput* u = driver();
    // The axis pulls right as well, so the left button has to win over both the right button and
    // the axis.
    input.setAxisOverride("Horizontal", 1);
    input.touchEvent(1, TouchPhase::Began, {100, 50});
    input.touchEvent(2, TouchPhase::Began, {400, 50});
    frame(2);
    EXPECT_EQ(u->TargetHorizontal(), -1.0f);
    input.touchEvent(1, TouchPhase::Ended, {100, 50});
    frame();
    // Finger 2 is still on the right arrow, so steering turns to the right as soon as the left one
    // is released.
    EXPECT_EQ(u->TargetHorizontal(), 1.0f);
}

// One axis feeds both pedals: -0.5 gives no gas and a brake of 0.5. A held button then gives the
// full 1 in place of the axis value, for the brake first and for the gas after it.
TEST_F(DriverInput, VerticalBelowZeroBrakesAndTheBrakeButtonWins) {
    input.setMobilePlatform(true);
    panel();
    UserInput* u = driver();
    input.setAxisOverride("Vertical", -0.5f);
    frame(2);
    EXPECT_EQ(u->Acceleration(), 0.0f);
    EXPECT_FLOAT_EQ(u->BrakeReverse(), 0.5f);
    input.touchEvent(4, TouchPhase::Began, {1500, 50});
    frame();
    EXPECT_EQ(u->BrakeReverse(), 1.0f);
    input.setAxisOverride("Vertical", 0.25f);
    // Gas must read 1 from the button, not 0.25 from the axis. Finger 4 is still on the brake,
    // which does not hold the gas back.
    input.touchEvent(5, TouchPhase::Began, {1800, 50});
    frame();
    EXPECT_EQ(u->Acceleration(), 1.0f);
}

// The camera takes a finger only at the moment it begins, and not in a frame where another finger
// begins on a button. Dragging such a finger over free screen later does not make it the camera
// finger.
TEST_F(DriverInput, TouchThatBeginsOnAButtonNeverRotatesTheCamera) {
    input.setMobilePlatform(true);
    panel();
    UserInput* u = driver();
    frame();
    // Finger 1 begins on the gas pedal; finger 2 begins off the UI in the same frame.
    input.touchEvent(1, TouchPhase::Began, {1800, 50});
    input.touchEvent(2, TouchPhase::Began, {900, 700});
    frame();
    EXPECT_FALSE(u->ManualCameraRotation());
    input.touchEvent(1, TouchPhase::Moved, {900, 600});
    input.touchEvent(2, TouchPhase::Moved, {950, 700});
    frame(3);
    EXPECT_FALSE(u->ManualCameraRotation()) << "neither finger began off the UI on its own";

    // Begins alone and off the UI, so it takes the camera although fingers 1 and 2 are still down.
    input.touchEvent(3, TouchPhase::Began, {1000, 800});
    frame();
    ASSERT_TRUE(u->ManualCameraRotation());
    EXPECT_EQ(u->FingerIDRotateCamera(), 3);
    // The first frame only sets the starting point, so the view does not jump when the finger
    // lands.
    EXPECT_EQ(u->ViewDelta(), Vec2(0, 0));
    input.touchEvent(3, TouchPhase::Moved, {1030, 790});
    frame();
    // From (1000, 800) to (1030, 790) is (30, -10).
    EXPECT_EQ(u->ViewDelta(), Vec2(30, -10));
    input.touchEvent(3, TouchPhase::Ended, {1030, 790});
    frame();  // the lifted finger is still reported in the frame it ends
    frame();
    EXPECT_FALSE(u->ManualCameraRotation());
}

TEST_F(DriverInput, DesktopViewDeltaFollowsTheMouseWithoutAButton) {
    UserInput* u = driver();
    u->CameraRotateSensitivity = 2;
    input.mouseMoved({100, 100});
    // Fixes the starting position, so the next frame measures its movement from (100, 100).
    frame();
    input.mouseMoved({110, 95});
    frame();
    // The mouse moved by (10, -5), times the sensitivity of 2.
    EXPECT_EQ(u->ViewDelta(), Vec2(20, -10));
    EXPECT_FALSE(u->ManualCameraRotation());
    input.mouseButtonEvent(MouseButton::Left, true);
    frame();
    EXPECT_TRUE(u->ManualCameraRotation());
}

// All the keys go down before a single frame, so their commands run together. C is sent before R,
// yet the reset must come before the change of view: the order belongs to the driver, not to the
// key events.
TEST_F(DriverInput, BindingTakesTheCarAndCommandsReachIt) {
    TestCar* c = car("Car_0");
    UserInput* u = driver(c);
    EXPECT_EQ(c->CarControl(), u);
    std::vector<std::string> order;
    c->ResetVehicleAction.subscribe([&] { order.push_back("reset"); });
    u->OnChangeViewAction.subscribe([&] { order.push_back("view"); });
    input.keyEvent(Key::C, true);
    input.keyEvent(Key::R, true);
    input.keyEvent(Key::T, true);
    input.keyEvent(Key::Space, true);
    frame();
    EXPECT_EQ(order, (std::vector<std::string>{"reset", "view"}));
    EXPECT_EQ(c->trailerToggles, 1);
    EXPECT_TRUE(u->HandBrake());
    input.keyEvent(Key::Space, false);
    frame();
    EXPECT_FALSE(u->HandBrake());
    // R is never released, and the second frame must not reset the car again.
    EXPECT_EQ(c->resets, 1) << "pressed once, held since";
}

TEST_F(DriverInput, BindingToAComputerDrivenCarLeavesItsDriver) {
    TestCar* c = car("Car_0");
    // Without a route the driver disables itself, but it is still the car's
    // own control source, so the player's input must not take over.
    auto* ai = c->gameObject().addComponent<Torvek::RaceAIControl>();
    c->SetCarControl(ai);
    UserInput* u = driver(c);
    // The binding itself succeeds; it is just the car's control source that stays with the other
    // driver.
    EXPECT_TRUE(u->IsInitialized());
    EXPECT_EQ(c->CarControl(), ai);
}

// A control source on the car that says whether it keeps the car.
class OtherDriver : public engine::Component, public Torvek::ICarControl {
public:
    // Set by the test before the player binds, since the answer is needed during Initialize.
    bool keeps = false;
    float Acceleration() const override { return 0; }
    float BrakeReverse() const override { return 0; }
    float Horizontal() const override { return 0; }
    float Pitch() const override { return 0; }
    bool HandBrake() const override { return false; }
    bool Boost() const override { return false; }
    bool KeepsCarWhenPlayerBinds() const override { return keeps; }
};

TEST_F(DriverInput, AControlSourceOnTheCarSaysWhetherThePlayerTakesOver) {
    for (bool keeps : {false, true}) {
        // Both cars live in the same world, so each pass gets its own name.
        TestCar* c = car(keeps ? "Car_keeps" : "Car_gives_way");
        auto* other = c->gameObject().addComponent<OtherDriver>();
        other->keeps = keeps;
        c->SetCarControl(other);
        UserInput* u = driver(c);
        EXPECT_TRUE(u->IsInitialized());
        if (keeps)
            EXPECT_EQ(c->CarControl(), other);
        else
            EXPECT_EQ(c->CarControl(), u);
    }
}

TEST_F(DriverInput, WithoutACarNoCommandRunsAndHandBrakeKeepsItsValue) {
    UserInput* u = driver();
    int views = 0;
    u->OnChangeViewAction.subscribe([&] { ++views; });
    input.keyEvent(Key::C, true);
    input.keyEvent(Key::Space, true);
    frame();
    EXPECT_EQ(views, 0);
    // Space is down, but without a car the hand brake is not updated and stays at its initial
    // false.
    EXPECT_FALSE(u->HandBrake());
}

TEST_F(DriverInput, InputsListsLiveInstancesInCreationOrder) {
    UserInput* a = driver();
    UserInput* b = driver();
    ASSERT_GE(UserInput::Inputs().size(), 2u);
    // A reference to the list itself, so the count after the frame sees the list as it is then.
    auto& all = UserInput::Inputs();
    // Looks at the last two entries and not at the whole list, so instances made earlier would not
    // upset the test.
    EXPECT_EQ(all[all.size() - 2], a);
    EXPECT_EQ(all.back(), b);
    w.destroy(&a->gameObject());
    frame();
    // By now the component is gone; its old address is compared but never followed.
    EXPECT_EQ(std::count(all.begin(), all.end(), a), 0);
}

}  // namespace
}  // namespace playertest
