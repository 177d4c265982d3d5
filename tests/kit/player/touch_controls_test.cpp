/*
 * Drives the on-screen buttons and the sliding button panel with simulated fingers and mouse
 * clicks, in a world without the player rig. Input events are queued first and take effect when a
 * frame runs, so the tests alternate events and frames. The first group follows a button's two
 * states apart: whether a pointer is inside it and whether it is pressed. The PanelSlide group
 * checks where the strip stands after a given number of frames and which of its two buttons is
 * showing.
 */
#include "kit/player/custom_button.h"
#include "kit/player/mobile_buttons_panel.h"
#include "kit/player/mobile_ui.h"
#include "ui_fixture.h"

namespace playertest {
namespace {

using Torvek::MobileButtonsPanel;
using Torvek::MobileUI;

class TouchControls : public UIWorld {};

TEST_F(TouchControls, PanelShowsOnlyOnHandheldButStaysRegistered) {
    for (bool mobile : {false, true}) {
        // A fresh world for each pass, so the platform is set before the panel exists and the
        // panel of the first pass cannot affect the second.
        World world;
        Input::of(world).setMobilePlatform(mobile);
        GameObject* panel = world.createObject("MobileUI");
        MobileUI* ui = panel->addComponent<MobileUI>();
        world.frame(kDt);
        EXPECT_EQ(panel->activeSelf(), mobile);
        EXPECT_EQ(MobileUI::Instance(), ui);
    }
}

TEST_F(TouchControls, HiddenPanelIgnoresTheMouseOverItsButtons) {
    GameObject* panel = w.createObject("MobileUI", &canvasObject->transform());
    panel->addComponent<RectTransform>();
    panel->addComponent<MobileUI>();
    auto* gas = button<CustomButton>("Gas", {100, 100}, &panel->transform());
    // The platform is left at its default, not handheld, and this frame lets the panel hide itself
    // before the mouse arrives. The button covers x 100 to 300 and y 100 to 200, so the pointer at
    // (150, 150) would hit it if it were showing.
    frame();
    input.mouseMoved({150, 150});
    input.mouseButtonEvent(MouseButton::Left, true);
    frame(3);
    EXPECT_FALSE(gas->Pressed());
    EXPECT_FALSE(gas->IsPointerInside());
}

TEST_F(TouchControls, FingerSlidingOffEndsPointerInsideButKeepsPress) {
    input.setMobilePlatform(true);
    auto* boost = button<CustomButton>("Boost", {100, 100});
    input.touchEvent(3, TouchPhase::Began, {150, 150});
    frame();
    EXPECT_TRUE(boost->IsPointerInside());
    EXPECT_TRUE(boost->Pressed());
    // (600, 600) lies well outside the button, which ends at (300, 200).
    input.touchEvent(3, TouchPhase::Moved, {600, 600});
    frame();
    EXPECT_FALSE(boost->IsPointerInside());
    EXPECT_TRUE(boost->Pressed()) << "the finger is still down on it";
    input.touchEvent(3, TouchPhase::Ended, {600, 600});
    frame();
    EXPECT_FALSE(boost->Pressed());
}

// Both fingers start within the button. Lifting the second must not clear a state that the first
// still holds up.
TEST_F(TouchControls, SecondFingerLeavingKeepsTheFirstInside) {
    input.setMobilePlatform(true);
    auto* boost = button<CustomButton>("Boost", {100, 100});
    input.touchEvent(1, TouchPhase::Began, {120, 120});
    input.touchEvent(2, TouchPhase::Began, {180, 180});
    frame();
    input.touchEvent(2, TouchPhase::Ended, {180, 180});
    frame();
    EXPECT_TRUE(boost->IsPointerInside());
}

TEST_F(TouchControls, NonInteractableWhileHeldStopsPressedAtOnce) {
    input.setMobilePlatform(true);
    auto* brake = button<CustomButton>("Brake", {100, 100});
    input.touchEvent(1, TouchPhase::Began, {150, 150});
    frame();
    ASSERT_TRUE(brake->Pressed());
    // No frame runs between this and the check, so Pressed has to take the interactable flag into
    // account when it is read.
    brake->setInteractable(false);
    EXPECT_FALSE(brake->Pressed());
}

class PanelSlide : public UIWorld {
protected:
    void SetUp() override {
        UIWorld::SetUp();
        RectTransform* strip = element("Strip", {0, 0}, {800, 100});
        openBtn = button<UIButton>("Open", {1000, 0});
        closeBtn = button<UIButton>("Close", {1300, 0});
        // Neither coordinate is one the panel is given: y must change to CloseY in the first
        // frame, while x must stay 40 throughout.
        strip->setAnchoredPosition({40, 55});
        rt = strip;
        panel = strip->gameObject().addComponent<MobileButtonsPanel>();
        // The heights and buttons are set after the component is added but before the first frame,
        // which is early enough for the start position to use them.
        panel->CloseY = -200;
        panel->OpenY = 100;
        panel->OpenButton = openBtn;
        panel->CloseButton = closeBtn;
        frame();
    }
    RectTransform* rt = nullptr;
    MobileButtonsPanel* panel = nullptr;
    UIButton* openBtn = nullptr;
    UIButton* closeBtn = nullptr;
};

TEST_F(PanelSlide, StartsClosedWithOnlyTheOpenButton) {
    EXPECT_EQ(rt->anchoredPosition(), Vec2(40, -200));
    EXPECT_TRUE(openBtn->gameObject().activeSelf());
    EXPECT_FALSE(closeBtn->gameObject().activeSelf());
}

TEST_F(PanelSlide, ThreeHundredUnitsTakePointThreeSeconds) {
    click({1100, 50});  // open; the slide starts in the frame after the click
    EXPECT_FALSE(openBtn->gameObject().activeSelf());
    EXPECT_TRUE(closeBtn->gameObject().activeSelf());
    const float afterClick = rt->anchoredPosition().y;
    // One step of the slide: 1000 units per second / 60 is about 16.7, so y is about -183.3.
    EXPECT_NEAR(afterClick, -200 + 1000 * kDt, 1e-3f);
    // 0.3 s at 1/60 s per frame is 18 frames of movement in all.
    frame(16);
    // 1 + 16 = 17 steps make about 283.3 units, so y is about 83.3; the 18th step reaches 100.
    EXPECT_LT(rt->anchoredPosition().y, 99.0f);
    frame();
    EXPECT_NEAR(rt->anchoredPosition().y, 100.0f, 1e-3f);
    frame();
    // Exact this time: a further frame must settle on OpenY and not run past it.
    EXPECT_EQ(rt->anchoredPosition().y, 100.0f);
    EXPECT_EQ(rt->anchoredPosition().x, 40.0f);
}

// The slide runs on scaled time, so thirty frames at scale zero add no movement.
TEST_F(PanelSlide, StandsStillAtTimeScaleZero) {
    w.setTimeScale(0);
    click({1100, 50});
    frame(30);
    EXPECT_EQ(rt->anchoredPosition().y, -200.0f);
}

TEST_F(PanelSlide, ClickMidSlideTurnsRound) {
    click({1100, 50});
    // With the step made during the click this is 5 steps, about 83 of the 300 units, so the strip
    // is still on its way up when Close is clicked.
    frame(4);
    click({1400, 50});  // close
    const float mid = rt->anchoredPosition().y;
    EXPECT_LT(mid, 100.0f);
    frame();
    EXPECT_LT(rt->anchoredPosition().y, mid);
    // More than enough: even the full 300 units take 18 frames.
    frame(30);
    EXPECT_EQ(rt->anchoredPosition().y, -200.0f);
    EXPECT_TRUE(openBtn->gameObject().activeSelf());
}

}  // namespace
}  // namespace playertest
