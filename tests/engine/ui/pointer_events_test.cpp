/*
 * Feeds mouse and touch input to a live UI and checks which buttons react and how often. A test
 * queues input on the fixture's Input, then runs a world frame to have it dispatched, so counters
 * and button states are mostly read after frame(). The button helper ties five button events to a
 * Counts struct, so a lost or doubled event shows up as a wrong number. Positions are given in
 * screen pixels with the origin at the bottom left.
 */
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

class PointerEvents : public UIFixture {
protected:
    struct Counts {
        int clicks = 0, enters = 0, exits = 0, downs = 0, ups = 0;
    };
    // Anchor and pivot are both {0, 0}, so position is the lower-left corner: a button at {100,
    // 100} covers x 100 to 300 and y 100 to 200, and {150, 150} hits it. The handlers hold counts
    // by reference, so it must stay alive as long as the button can raise events.
    UIButton* button(const char* name, Vec2 position, Counts& counts) {
        RectTransform* rt = element(name, {0, 0}, position, {200, 100}, nullptr, {0, 0});
        rt->gameObject().addComponent<UIImage>();
        auto* b = rt->gameObject().addComponent<UIButton>();
        b->onClick.subscribe([&counts] { ++counts.clicks; });
        b->onEnter.subscribe([&counts](const PointerEvent&) { ++counts.enters; });
        b->onExit.subscribe([&counts](const PointerEvent&) { ++counts.exits; });
        b->onDown.subscribe([&counts](const PointerEvent&) { ++counts.downs; });
        b->onUp.subscribe([&counts](const PointerEvent&) { ++counts.ups; });
        return b;
    }
    void frame() { w.frame(kDt); }
};

// Running a frame after each input step separates the stages: the press must raise down without a
// click, and the click must wait for the release.
TEST_F(PointerEvents, MouseClickRaisesEnterDownUpClickOnce) {
    Counts c;
    UIButton* b = button("Play", {100, 100}, c);
    input.mouseMoved({150, 150});
    frame();
    EXPECT_EQ(c.enters, 1);
    EXPECT_TRUE(b->isHighlighted());
    input.mouseButtonEvent(MouseButton::Left, true);
    frame();
    EXPECT_TRUE(b->isPressed());
    EXPECT_EQ(c.downs, 1);
    EXPECT_EQ(c.clicks, 0);
    input.mouseButtonEvent(MouseButton::Left, false);
    frame();
    EXPECT_EQ(c.ups, 1);
    EXPECT_EQ(c.clicks, 1);
    EXPECT_FALSE(b->isPressed());
    input.mouseMoved({900, 900});
    frame();
    EXPECT_EQ(c.exits, 1);
    // With no new input, an idle frame must not raise anything again; the totals stay at one each.
    frame();
    EXPECT_EQ((std::array{c.clicks, c.enters, c.exits, c.downs, c.ups}),
              (std::array{1, 1, 1, 1, 1}));
}

TEST_F(PointerEvents, ReleasingElsewhereDoesNotClick) {
    Counts c;
    button("Play", {100, 100}, c);
    input.mouseMoved({150, 150});
    input.mouseButtonEvent(MouseButton::Left, true);
    frame();
    // The release at {800, 800} is far off the button, yet up still goes to the button that took
    // the press. Only the click depends on where the pointer is let go.
    input.mouseMoved({800, 800});
    input.mouseButtonEvent(MouseButton::Left, false);
    frame();
    EXPECT_EQ(c.ups, 1);
    EXPECT_EQ(c.clicks, 0);
}

TEST_F(PointerEvents, EachFingerIsItsOwnPointer) {
    input.setMobilePlatform(true);
    Counts left, right;
    UIButton* l = button("Left", {0, 0}, left);
    UIButton* r = button("Right", {1000, 0}, right);
    input.touchEvent(11, TouchPhase::Began, {50, 50});
    input.touchEvent(12, TouchPhase::Began, {1050, 50});
    frame();
    EXPECT_TRUE(l->isPressed());
    EXPECT_TRUE(r->isPressed());
    EXPECT_TRUE(ui.isPointerOverUI(11));
    EXPECT_TRUE(ui.isPointerOverUI(12));
    // Only finger 11 lifts. Finger 12 must keep its own button pressed, which would fail if the
    // press were stored once for all pointers.
    input.touchEvent(11, TouchPhase::Ended, {50, 50});
    frame();
    EXPECT_EQ(left.clicks, 1);
    EXPECT_FALSE(l->isPressed());
    EXPECT_TRUE(r->isPressed());
    EXPECT_EQ(right.clicks, 0);
    EXPECT_EQ(left.exits, 1);  // a lifted finger leaves
}

TEST_F(PointerEvents, TouchThatBeginsOnAButtonIsOverUiAndOneOffItIsNot) {
    input.setMobilePlatform(true);
    Counts c;
    button("Boost", {100, 100}, c);
    input.touchEvent(1, TouchPhase::Began, {150, 150});
    input.touchEvent(2, TouchPhase::Began, {1500, 800});
    frame();
    EXPECT_TRUE(ui.isPointerOverUI(1));
    EXPECT_FALSE(ui.isPointerOverUI(2));
    // The Vec2 overload asks about a screen point, where the calls above ask about a pointer id;
    // both must agree for the same spot.
    EXPECT_TRUE(ui.isPointerOverUI(Vec2(150, 150)));
    EXPECT_FALSE(ui.isPointerOverUI(Vec2(1500, 800)));
}

TEST_F(PointerEvents, SlidingOffLeavesTheButtonWhileTheFingerStaysDown) {
    input.setMobilePlatform(true);
    Counts c;
    UIButton* b = button("Boost", {100, 100}, c);
    input.touchEvent(1, TouchPhase::Began, {150, 150});
    frame();
    EXPECT_TRUE(b->isHighlighted());
    // x = 600 is past the button's right edge at 300, so the highlight goes while the touch is
    // still down. Lifting there gives up but no click.
    input.touchEvent(1, TouchPhase::Moved, {600, 150});
    frame();
    EXPECT_FALSE(b->isHighlighted());
    EXPECT_EQ(c.exits, 1);
    input.touchEvent(1, TouchPhase::Ended, {600, 150});
    frame();
    EXPECT_EQ(c.clicks, 0);
    EXPECT_EQ(c.ups, 1);
}

TEST_F(PointerEvents, NonInteractableButtonNeitherPressesNorClicks) {
    Counts c;
    UIButton* b = button("Shop", {100, 100}, c);
    input.mouseMoved({150, 150});
    input.mouseButtonEvent(MouseButton::Left, true);
    frame();
    ASSERT_TRUE(b->isPressed());
    b->setInteractable(false);
    EXPECT_FALSE(b->isPressed());  // at once, though still held
    input.mouseButtonEvent(MouseButton::Left, false);
    frame();
    EXPECT_EQ(c.clicks, 0);
    // A new press on the disabled button must not be counted: downs stays at 1, from the press
    // made before it was disabled.
    input.mouseButtonEvent(MouseButton::Left, true);
    frame();
    EXPECT_EQ(c.downs, 1);
    EXPECT_FALSE(b->isPressed());
}

// Cover is a sibling created after Under, so it is drawn above it and takes the pointer. It has no
// handler, and bubbling climbs to parents only, so Under hears nothing.
TEST_F(PointerEvents, TopmostElementTakesThePointerAndHandlersBubbleToParents) {
    Counts back, front;
    UIButton* under = button("Under", {100, 100}, back);
    // A plain image on top of the button blocks it; a label child passes clicks up.
    RectTransform* cover = element("Cover", {0, 0}, {100, 100}, {100, 100}, nullptr, {0, 0});
    cover->gameObject().addComponent<UIImage>();
    UIButton* withLabel = button("WithLabel", {600, 100}, front);
    // Centred in a button that spans 600 to 800 by 100 to 200, the icon covers 675 to 725 by 125
    // to 175, so {700, 150} hits the icon first and the click has to bubble up.
    RectTransform* label = element("Icon", {0.5f, 0.5f}, {0, 0}, {50, 50}, &withLabel->transform());
    label->gameObject().addComponent<UIImage>();

    input.mouseMoved({150, 150});
    input.mouseButtonEvent(MouseButton::Left, true);
    input.mouseButtonEvent(MouseButton::Left, false);
    frame();
    EXPECT_EQ(back.clicks, 0);
    EXPECT_FALSE(under->isHighlighted());

    input.mouseMoved({700, 150});  // on the icon, inside the second button
    input.mouseButtonEvent(MouseButton::Left, true);
    input.mouseButtonEvent(MouseButton::Left, false);
    frame();
    EXPECT_EQ(front.clicks, 1);
}

TEST_F(PointerEvents, HiddenButtonLetsGoOfItsPointer) {
    Counts c;
    UIButton* b = button("Pause", {100, 100}, c);
    input.mouseMoved({150, 150});
    input.mouseButtonEvent(MouseButton::Left, true);
    frame();
    // Hidden while pressed, the button must get its exit at the next frame, although the mouse has
    // not moved.
    b->gameObject().setActive(false);
    frame();
    EXPECT_EQ(c.exits, 1);
    input.mouseButtonEvent(MouseButton::Left, false);
    frame();
    // Checked after the release, so the press must have ended in exactly one up by now, with no
    // click on a hidden button.
    EXPECT_EQ(c.ups, 1);
    EXPECT_EQ(c.clicks, 0);
    b->gameObject().setActive(true);
    frame();
    EXPECT_FALSE(b->isPressed());
}

}  // namespace
}  // namespace uitest
