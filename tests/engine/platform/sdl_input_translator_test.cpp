/*
 * Feeds SDL events to SdlInputTranslator and reads the outcome from the Input of a World. Most
 * events are built by hand and passed straight to handle(); the hot-plug test lets SDL make them
 * from a virtual pad. A test sends its events, runs a frame, and then checks, because key edges
 * and touch phases are states of a frame. Several tests depend on which events share a frame, so
 * adding or removing a frame() call changes what they prove.
 */
#include "engine/platform/sdl_input_translator.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Binds a translator to the Input of a fresh World. The window has two pixels per screen
// coordinate, so a position passed on without scaling comes out at half its value and fails the
// test. The map from input.json is loaded because some tests read named axes; if loading fails,
// the ASSERT in SetUp keeps the test body from running.
class Translator : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderr(false);
        // A high-DPI window: 800×450 screen coordinates, 1600×900 pixels.
        tr.setScreen(800, 450, 1600, 900);
        std::string error;
        ASSERT_TRUE(input.loadMap(VANDREL_CONTENT_DIR "/input.json", error)) << error;
    }
    void send(const SDL_Event& e) { tr.handle(&e); }
    // Events sent since the last call are seen together in the next state, which the test of a tap
    // between two frames relies on.
    void frame() { w.frame(kDt); }

    // SDL marks the key-downs it repeats for a held key with a nonzero repeat value, so a plain
    // press must leave it at 0.
    static SDL_Event key(SDL_Scancode s, bool down, int repeat = 0) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = s;
        e.key.repeat = static_cast<Uint8>(repeat);
        return e;
    }
    // Positions are fractions of the window from 0 to 1 with y growing downwards, as SDL reports
    // them. The default device only has to differ from SDL_MOUSE_TOUCHID, which marks touches made
    // from the mouse.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y,
                            SDL_TouchID device = 7) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }

    // The order of these members matters: input refers to the Input of w, and tr is built on
    // input. Members are built from top to bottom and destroyed in reverse, so w outlives its
    // users.
    World w;
    Input& input = Input::of(w);
    SdlInputTranslator tr{input};
};

TEST_F(Translator, ScancodesNameTheEngineKeys) {
    struct Case {
        SDL_Scancode sdl;
        Key key;
    };
    // SDL orders the digit scancodes 1 to 9 and then 0, on the keypad too. The zeros are listed
    // apart because a plain offset from a key range that starts at 0 would get them wrong.
    for (Case c :
         {Case{SDL_SCANCODE_A, Key::A}, Case{SDL_SCANCODE_Z, Key::Z},
          Case{SDL_SCANCODE_1, Key::Digit1}, Case{SDL_SCANCODE_9, Key::Digit9},
          Case{SDL_SCANCODE_0, Key::Digit0}, Case{SDL_SCANCODE_KP_0, Key::Keypad0},
          Case{SDL_SCANCODE_KP_7, Key::Keypad7}, Case{SDL_SCANCODE_F12, Key::F12},
          Case{SDL_SCANCODE_UP, Key::Up}, Case{SDL_SCANCODE_RETURN, Key::Enter},
          Case{SDL_SCANCODE_LSHIFT, Key::LeftShift}, Case{SDL_SCANCODE_GRAVE, Key::Backquote}})
        EXPECT_EQ(SdlInputTranslator::keyFromScancode(c.sdl), c.key) << SDL_GetScancodeName(c.sdl);
    // A scancode without an engine key gives an empty result, not some default key.
    EXPECT_FALSE(SdlInputTranslator::keyFromScancode(SDL_SCANCODE_AUDIOPLAY));
}

TEST_F(Translator, KeysDriveNamedAxesAndRepeatsAreNotNewPresses) {
    send(key(SDL_SCANCODE_W, true));
    frame();
    EXPECT_TRUE(input.getKeyDown(Key::W));
    EXPECT_GT(input.getAxisRaw("Vertical"), 0.99f);
    send(key(SDL_SCANCODE_W, true, 1));  // the keyboard's auto-repeat
    frame();
    EXPECT_FALSE(input.getKeyDown(Key::W));
    EXPECT_TRUE(input.getKey(Key::W));
    send(key(SDL_SCANCODE_W, false));
    frame();
    EXPECT_TRUE(input.getKeyUp(Key::W));
    EXPECT_FALSE(input.getKey(Key::W));
}

TEST_F(Translator, MouseIsScaledToPixelsAndFlipped) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 100;
    e.motion.y = 50;  // 50 points below the top
    send(e);
    frame();
    // x is 100 × 2 = 200. The 50 points from the top are 100 pixels, and Input counts y from the
    // bottom, so y is 900 - 100 = 800.
    EXPECT_FLOAT_EQ(input.mousePosition().x, 200.0f);
    EXPECT_FLOAT_EQ(input.mousePosition().y, 900.0f - 100.0f);

    // No motion event comes before this click, so its own position has to move the mouse: 400 × 2
    // = 800, and 450 × 2 = 900 from the top is 0 from the bottom.
    SDL_Event b{};
    b.type = SDL_MOUSEBUTTONDOWN;
    b.button.button = SDL_BUTTON_RIGHT;
    b.button.x = 400;
    b.button.y = 450;  // the bottom edge
    send(b);
    frame();
    EXPECT_TRUE(input.getMouseButtonDown(MouseButton::Right));
    EXPECT_FLOAT_EQ(input.mousePosition().x, 800.0f);
    EXPECT_FLOAT_EQ(input.mousePosition().y, 0.0f);

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 2.0f;
    // With this direction SDL's scroll values have the opposite sign, so the translator must
    // negate them: 2 is read as -2.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    send(wheel);
    frame();
    EXPECT_FLOAT_EQ(input.mouseScrollDelta(), -2.0f);
}

TEST_F(Translator, MouseThatSdlMadeFromAFingerIsIgnored) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    // SDL can send a mouse copy of a touch, marked with this id. Taking both would make one finger
    // press a button as well, so handle() returns false and the state stays as it was.
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    EXPECT_FALSE(tr.handle(&e));
    frame();
    EXPECT_FALSE(input.getMouseButton(MouseButton::Left));
}

TEST_F(Translator, FingersBecomeTouchesInPixelsWithSmallIds) {
    // SDL finger ids can be large numbers. The translator gives fingers small ids of its own,
    // counting from 1 in the order they land.
    const SDL_FingerID big = 0x7fff1234;
    send(finger(SDL_FINGERDOWN, big, 0.25f, 0.25f));
    send(finger(SDL_FINGERDOWN, 5, 1.0f, 1.0f));
    frame();
    ASSERT_EQ(input.touchCount(), 2);
    const Touch& a = input.getTouch(0);
    EXPECT_EQ(a.fingerId, 1);  // 0 stays free for the mouse's finger on --mobile
    EXPECT_EQ(a.phase, TouchPhase::Began);
    // 0.25 × 1600 = 400 across; 0.25 from the top is 0.75 from the bottom, so y is 675.
    EXPECT_FLOAT_EQ(a.position.x, 400.0f);
    EXPECT_FLOAT_EQ(a.position.y, 900.0f * 0.75f);
    EXPECT_EQ(input.getTouch(1).fingerId, 2);
    EXPECT_FLOAT_EQ(input.getTouch(1).position.y, 0.0f);

    send(finger(SDL_FINGERMOTION, big, 0.5f, 0.5f));
    frame();
    const Touch* moved = input.findTouch(1);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->phase, TouchPhase::Moved);
    // The finger went from 0.25 to 0.5 of 1600 pixels, from 400 to 800.
    EXPECT_FLOAT_EQ(moved->deltaPosition.x, 400.0f);

    send(finger(SDL_FINGERUP, big, 0.5f, 0.5f));
    frame();
    EXPECT_EQ(input.findTouch(1)->phase, TouchPhase::Ended);
    // An ended touch is still listed in the frame of its lift. This further frame removes it and
    // frees id 1, while the other finger keeps id 2.
    frame();
    // The lifted finger's id is free again for the next one down.
    send(finger(SDL_FINGERDOWN, 99, 0.1f, 0.1f));
    frame();
    EXPECT_NE(input.findTouch(1), nullptr);
    EXPECT_NE(input.findTouch(2), nullptr);
}

TEST_F(Translator, FingersThatSdlMadeFromTheMouseAreIgnored) {
    // This is the same double count the other way round: a touch SDL made from the mouse is
    // dropped, since the mouse events already tell the story.
    const SDL_Event e = finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID);
    EXPECT_FALSE(tr.handle(&e));
    frame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(Translator, OnMobileTheMouseIsOneFinger) {
    // Input now makes the touch out of the mouse button, under the finger id kept for the mouse.
    // The position is scaled as for the mouse: (200, 225) becomes (400, 450), where y is the same
    // from either edge.
    input.setMobilePlatform(true);
    SDL_Event b{};
    b.type = SDL_MOUSEBUTTONDOWN;
    b.button.button = SDL_BUTTON_LEFT;
    b.button.x = 200;
    b.button.y = 225;
    send(b);
    frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.getTouch(0).fingerId, Input::kMouseFingerId);
    EXPECT_FLOAT_EQ(input.getTouch(0).position.x, 400.0f);
    EXPECT_FLOAT_EQ(input.getTouch(0).position.y, 450.0f);
}

TEST_F(Translator, LosingFocusLetsGoOfEverything) {
    send(key(SDL_SCANCODE_W, true));
    send(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
    frame();
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // No key-up or finger-up follows. This event alone must release W and cancel the touch, or the
    // key would stay held while another window has the focus.
    send(focus);
    frame();
    EXPECT_FALSE(input.getKey(Key::W));
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Cancelled);
}

// Steer with the left thumb, hold Gas with the right, tap Boost with a
// third finger over and over: fingers come and go while the others stay.
TEST_F(Translator, FingersComeAndGoWhileOthersStayDown) {
    // An SDL id of 0 is a real finger, not a mark for none. These two take the engine ids 1 and 2,
    // so each boost tap below should get 3.
    const SDL_FingerID steer = 0, gas = 1;
    send(finger(SDL_FINGERDOWN, steer, 0.1f, 0.9f));
    send(finger(SDL_FINGERDOWN, gas, 0.9f, 0.9f));
    frame();
    SDL_FingerID boost = 2;
    // Each tap uses a new SDL id, 2 to 5, and must still get the engine id 3. An id that was not
    // given back would show up on the second tap.
    for (int tap = 0; tap < 4; ++tap, ++boost) {
        send(finger(SDL_FINGERDOWN, boost, 0.8f, 0.7f));
        frame();
        const Touch* t = input.findTouch(3);
        ASSERT_NE(t, nullptr) << "tap " << tap;
        EXPECT_EQ(t->phase, TouchPhase::Began) << "tap " << tap;
        send(finger(SDL_FINGERUP, boost, 0.8f, 0.7f));
        // The first tap moves the thumb from 0.1 to 0.12, which is 32 pixels, and later taps add
        // as much again. The thumb is therefore Moved each time, while Gas gets no event and must
        // read as Stationary.
        send(finger(SDL_FINGERMOTION, steer, 0.12f + 0.02f * static_cast<float>(tap), 0.9f));
        frame();
        EXPECT_EQ(input.findTouch(3)->phase, TouchPhase::Ended);
        EXPECT_EQ(input.findTouch(1)->phase, TouchPhase::Moved);
        EXPECT_EQ(input.findTouch(2)->phase, TouchPhase::Stationary);
        // Lets the ended touch go, so that id 3 is free before the next tap.
        frame();
    }
    EXPECT_EQ(input.touchCount(), 2);
}

// A quick second tap lifts one finger and puts the next down before the
// frame: the new finger must not take the id of the one still ending, or
// its touch would be lost.
TEST_F(Translator, ATapBetweenTwoFramesIsNotLost) {
    send(finger(SDL_FINGERDOWN, 10, 0.8f, 0.7f));
    frame();
    send(finger(SDL_FINGERUP, 10, 0.8f, 0.7f));
    send(finger(SDL_FINGERDOWN, 11, 0.8f, 0.7f));
    frame();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input.getTouch(1).phase, TouchPhase::Began);
    EXPECT_NE(input.getTouch(0).fingerId, input.getTouch(1).fingerId);
    send(finger(SDL_FINGERUP, 11, 0.8f, 0.7f));
    frame();
    // getTouch() takes a place in the list, not a finger id. The first touch is gone, so the
    // second has moved to place 0.
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Ended);
}

// The system takes the touches away (a call comes in, the app loses focus):
// they end as cancelled; the lifts SDL sends later are no new touches, and
// the phone's reused finger ids begin fresh ones.
TEST_F(Translator, TouchesCancelledByTheSystemStayCancelled) {
    send(finger(SDL_FINGERDOWN, 0, 0.1f, 0.9f));
    send(finger(SDL_FINGERDOWN, 1, 0.9f, 0.9f));
    frame();
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    send(focus);
    frame();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Cancelled);
    EXPECT_EQ(input.getTouch(1).phase, TouchPhase::Cancelled);
    // Only a finger-down may begin a touch. This motion and lift belong to a finger that was
    // already cancelled and must not bring it back.
    send(finger(SDL_FINGERMOTION, 0, 0.2f, 0.9f));
    send(finger(SDL_FINGERUP, 0, 0.2f, 0.9f));
    frame();
    EXPECT_EQ(input.touchCount(), 0) << "a cancelled finger came back";

    send(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));  // the same SDL id, a new finger
    frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(input.getTouch(0).position.x, 800.0f);
}

// Lifts for cancelled fingers may never come; the ids they held are free anyway.
TEST_F(Translator, CancelledFingersLeaveNoSlotTaken) {
    // Takes up every touch the engine can hold, so a single id that is not freed later would
    // matter.
    for (SDL_FingerID id = 100; id < 100 + Input::kMaxTouches; ++id)
        send(finger(SDL_FINGERDOWN, id, 0.5f, 0.5f));
    frame();
    ASSERT_EQ(input.touchCount(), Input::kMaxTouches);
    SDL_Event away{};
    // Going to the background must cancel touches just as losing the focus does.
    away.type = SDL_APP_WILLENTERBACKGROUND;
    send(away);
    frame();
    // The first frame shows the touches as cancelled, and this one removes them. No lift was sent
    // for any of them.
    frame();
    send(finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f));
    frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Began);
}

TEST(TranslatorTables, PadAxesAndButtonsMapOneToOne) {
    EXPECT_EQ(SdlInputTranslator::padAxisFromSdl(SDL_CONTROLLER_AXIS_LEFTY), PadAxis::LeftY);
    EXPECT_EQ(SdlInputTranslator::padAxisFromSdl(SDL_CONTROLLER_AXIS_TRIGGERRIGHT),
              PadAxis::RightTrigger);
    EXPECT_EQ(SdlInputTranslator::padButtonFromSdl(SDL_CONTROLLER_BUTTON_DPAD_LEFT),
              PadButton::DpadLeft);
    EXPECT_EQ(SdlInputTranslator::padButtonFromSdl(SDL_CONTROLLER_BUTTON_START), PadButton::Start);
    // A button the engine has no name for gives an empty result.
    EXPECT_FALSE(SdlInputTranslator::padButtonFromSdl(SDL_CONTROLLER_BUTTON_MISC1));
}

// Game controllers need SDL's controller subsystem but no display: a virtual
// pad is plugged in, moved and pulled out through SDL's own event queue.
class PadHotPlug : public Translator {
protected:
    // The base SetUp comes first because it loads the map the axis checks need. The hint lets SDL
    // report pad input without a focused window, and these tests open none.
    void SetUp() override {
        Translator::SetUp();
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }
    // Changes to the virtual pad become events only when SDL updates its controllers. The queue is
    // then emptied into the translator, so a change needs pump() and then frame() before Input
    // shows it.
    void pump() {
        SDL_GameControllerUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) tr.handle(&e);
    }
};

TEST_F(PadHotPlug, PlugMoveAndPullAPad) {
    const int device = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    pump();
    frame();
    ASSERT_EQ(tr.openPads(), 1);
    EXPECT_TRUE(input.isPadConnected(0));
    // Attaching returns a device index, which can shift as pads come and go. Events name a pad by
    // its instance id, so the translator is asked by that.
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(device);
    EXPECT_EQ(tr.padOf(instance), 0);

    SDL_Joystick* joy = SDL_JoystickFromInstanceID(instance);
    ASSERT_NE(joy, nullptr);
    // Stick pushed up (SDL's negative y) and the right trigger fully in.
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 16384);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 1);
    pump();
    frame();
    // SDL's axis range is uneven, -32768 to 32767, yet both ends must give a full 1. Up is
    // negative in SDL and positive in the engine. Half a push is 16384 / 32767, slightly over 0.5,
    // hence the tolerance on LeftX.
    EXPECT_FLOAT_EQ(input.padAxis(0, PadAxis::LeftY), 1.0f);
    EXPECT_NEAR(input.padAxis(0, PadAxis::LeftX), 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(input.padAxis(0, PadAxis::RightTrigger), 1.0f);
    EXPECT_TRUE(input.padButton(0, PadButton::A));
    // Through content/input.json: the stick steers, the trigger is the throttle.
    EXPECT_GT(input.getAxisRaw("Horizontal"), 0.3f);
    EXPECT_GT(input.getAxisRaw("Vertical"), 0.9f);

    // The stick and trigger are still pushed when the pad goes. Removing it has to clear their
    // values, as no event will bring them back to rest.
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
    pump();
    frame();
    EXPECT_EQ(tr.openPads(), 0);
    EXPECT_FALSE(input.isPadConnected(0));
    EXPECT_FLOAT_EQ(input.getAxisRaw("Vertical"), 0.0f);  // nothing stays held
}

TEST_F(PadHotPlug, HandBuiltAxisEventsOfAnUnknownPadAreIgnored) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    // No open pad has this instance id. The event must be refused, not credited to the first pad.
    e.caxis.which = 4242;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    e.caxis.value = 32767;
    EXPECT_FALSE(tr.handle(&e));
}

}  // namespace
