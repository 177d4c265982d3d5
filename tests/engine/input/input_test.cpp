/*
 * Feeds raw key, mouse, pad and touch events into an Input and checks the axes, buttons, press
 * edges and touch phases that come back out. Two tests work on InputMap alone, one loading the
 * content file and one parsing broken text. The others share a fixture that parses a small map and
 * hands it to the Input belonging to a World. What they read changes as the world runs frames, so
 * a test sends its events, calls frames() and then reads. The time step is fixed, which lets the
 * expected values be worked out by hand.
 */
#include "engine/input/input.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace engine;

namespace {

// At this step a rate of 3 per second moves an axis by 0.05 a frame, so a key needs 20 frames to
// take it from 0 to 1.
constexpr float kDt = 1.0f / 60.0f;

// Expected values below are worked out from these numbers, so changing one changes the tests.
// Steer and Drift share a sensitivity of 3 and differ in snap, and Fire can be pressed from a key,
// a pad button or a mouse button.
const char* kSmallMap = R"({
  "axes": [
    { "name": "Steer", "sources": [
        { "type": "keys", "negative": ["Left"], "positive": ["Right"],
          "gravity": 6, "sensitivity": 3, "snap": true },
        { "type": "pad", "axis": "LeftX", "deadZone": 0.2 } ] },
    { "name": "Drift", "sources": [
        { "type": "keys", "negative": ["A"], "positive": ["D"], "sensitivity": 3, "snap": false } ] },
    { "name": "Pedals", "sources": [
        { "type": "pad", "axis": "RightTrigger", "negativeAxis": "LeftTrigger", "deadZone": 0 } ] },
    { "name": "Look", "sources": [ { "type": "mouse", "axis": "X", "sensitivity": 0.5 } ] }
  ],
  "buttons": [ { "name": "Fire", "keys": ["Space"], "padButtons": ["A"], "mouseButtons": ["Right"] } ]
})";

// GoogleTest builds a new fixture for each test, so every test has its own World and no held key
// or touch carries over.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderr(false);
        InputMap map;
        std::string error;
        // A fatal failure in SetUp stops the test body from running, so a map that did not parse
        // gives one clear error rather than a string of wrong readings.
        ASSERT_TRUE(InputMap::parse(kSmallMap, "small.json", map, error)) << error;
        in.setMap(std::move(map));
    }
    void frames(int n) { w.runFrames(n, kDt); }

    World w;
    // This refers to the Input obtained from w, so w has to be declared first: members are
    // initialised in order of declaration.
    Input& in = Input::of(w);
};

TEST(InputMapFile, ContentMapLoadsWithEveryNameTheDriverUses) {
    InputMap map;
    std::string error;
    ASSERT_TRUE(InputMap::load(std::string(VANDREL_CONTENT_DIR) + "/input.json", map, error))
        << error;
    // The names are looked up as text, so renaming an entry in input.json without changing this
    // list fails here.
    for (const char* axis :
         {"Horizontal", "Vertical", "Pitch", "Mouse X", "Mouse Y", "Mouse ScrollWheel"})
        EXPECT_GE(map.axisIndex(axis), 0) << axis;
    for (const char* button :
         {"NextGear", "PrevGear", "ConnectTrailer", "ResetCar", "ChangeView", "HandBrake", "Boost",
          "SwitchLights", "LeftTurn", "RightTurn", "AlarmTurn"}) {
        int i = map.buttonIndex(button);
        // This has to be an ASSERT, because i is used as an index on the next line and a negative
        // one would read outside the list.
        ASSERT_GE(i, 0) << button;
        EXPECT_FALSE(map.buttons()[i].keys.empty()) << button << " has no key";
    }
}

TEST(InputMapFile, ErrorsNameTheFileAndThePlace) {
    struct Case {
        const char* json;
        const char* expected;
    };
    // Places are written as paths whose entries count from zero: the second of two buttons named B
    // is reported at /buttons/1/name.
    const Case cases[] = {
        {R"({"axes":[{"name":"H","sources":[{"type":"keys","negative":["Lft"]}]}]})",
         "m.json: /axes/0/sources/0/negative/0: unknown key \"Lft\""},
        {R"({"axes":[{"name":"H","sources":[{"type":"stick"}]}]})",
         "m.json: /axes/0/sources/0/type: unknown source type \"stick\""},
        {R"({"buttons":[{"name":"B","padButtons":["Z"]}]})",
         "m.json: /buttons/0/padButtons/0: unknown pad button \"Z\""},
        {R"({"buttons":[{"name":"B"},{"name":"B"}]})",
         "m.json: /buttons/1/name: button named twice"},
        {R"({"axes":[{"name":"H","sources":[{"type":"pad","axis":"LeftX","deadZone":1}]}]})",
         "m.json: /axes/0/sources/0/deadZone"},
        {R"({"axis":[]})", "m.json: /axis: unknown field"},
        {R"({"axes":[)", "m.json: not valid JSON"},
    };
    for (const Case& c : cases) {
        InputMap map;
        std::string error;
        EXPECT_FALSE(InputMap::parse(c.json, "m.json", map, error)) << c.json;
        // The expected text may stand anywhere in the message, so a case can pin down just the
        // place, as the dead zone one does.
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST_F(InputTest, KeyboardAxisRisesAtSensitivityAndFallsAtGravity) {
    in.keyEvent(Key::Right, true);
    frames(10);  // 1/6 s at 3 per second
    EXPECT_NEAR(in.getAxis("Steer"), 0.5f, 1e-4f);
    // The raw value is the target itself, without smoothing, so it is already 1 while the smoothed
    // axis is halfway.
    EXPECT_EQ(in.getAxisRaw("Steer"), 1.0f);
    frames(10);
    EXPECT_NEAR(in.getAxis("Steer"), 1.0f, 1e-4f);
    // Without the clamp, 25 frames of 0.05 would have carried the axis to 1.25.
    frames(5);
    EXPECT_EQ(in.getAxis("Steer"), 1.0f);  // clamped at the target
    in.keyEvent(Key::Right, false);
    frames(5);  // 1/12 s at 6 per second
    EXPECT_NEAR(in.getAxis("Steer"), 0.5f, 1e-4f);
    EXPECT_EQ(in.getAxisRaw("Steer"), 0.0f);
    frames(5);
    EXPECT_NEAR(in.getAxis("Steer"), 0.0f, 1e-6f);
}

TEST_F(InputTest, ReversingSnapsThroughZeroOnlyWhenAsked) {
    in.keyEvent(Key::Right, true);
    in.keyEvent(Key::D, true);
    // Thirty frames are more than the 20 needed, so both axes start the reversal from exactly 1.
    frames(30);
    in.keyEvent(Key::Right, false);
    in.keyEvent(Key::D, false);
    in.keyEvent(Key::Left, true);
    in.keyEvent(Key::A, true);
    frames(1);
    EXPECT_NEAR(in.getAxis("Steer"), -3.0f * kDt, 1e-4f);  // jumped to 0, then one frame's move
    // Drift does not snap, so it walks back from 1 at its sensitivity and stands at 0.95 after one
    // frame, where Steer is already at -0.05.
    EXPECT_NEAR(in.getAxis("Drift"), 1.0f - 3.0f * kDt, 1e-4f);
}

// Travel beyond the dead zone is stretched to the full range: with a dead zone of 0.2, a stick at
// 0.6 gives (0.6 - 0.2) / (1 - 0.2) = 0.5. The sign is kept, and a stick at exactly 0.2 still
// reads 0.
TEST_F(InputTest, PadStickHasADeadZoneAndStillReachesFullTravel) {
    in.padConnected(3);
    struct Case {
        float stick, expected;
    };
    for (Case c : {Case{0.1f, 0.0f}, Case{0.2f, 0.0f}, Case{0.6f, 0.5f}, Case{-0.6f, -0.5f},
                   Case{1.0f, 1.0f}}) {
        in.padAxisEvent(3, PadAxis::LeftX, c.stick);
        // One frame is enough for the whole value, since a pad source is not smoothed the way keys
        // are.
        frames(1);
        EXPECT_NEAR(in.getAxis("Steer"), c.expected, 1e-5f) << c.stick;
    }
}

TEST_F(InputTest, TriggersMakeOneAxisAndUnpluggingLetsGo) {
    in.padConnected(0);
    in.padAxisEvent(0, PadAxis::RightTrigger, 0.75f);
    in.padAxisEvent(0, PadAxis::LeftTrigger, 0.25f);
    in.padButtonEvent(0, PadButton::A, true);
    frames(1);
    // The axis is the right trigger less the left one: 0.75 - 0.25 = 0.5.
    EXPECT_NEAR(in.getAxis("Pedals"), 0.5f, 1e-6f);
    EXPECT_TRUE(in.getButton("Fire"));
    // No release events are sent for the trigger or the button, so the disconnection itself has to
    // clear them.
    in.padDisconnected(0);
    frames(1);
    EXPECT_FALSE(in.isPadConnected(0));
    EXPECT_EQ(in.getAxis("Pedals"), 0.0f);
    EXPECT_FALSE(in.getButton("Fire"));
    // Events from a pad that is not connected are ignored.
    in.padAxisEvent(0, PadAxis::RightTrigger, 1.0f);
    frames(1);
    EXPECT_EQ(in.getAxis("Pedals"), 0.0f);
}

TEST_F(InputTest, DownAndUpLastExactlyOneFrame) {
    in.keyEvent(Key::Space, true);
    frames(1);
    EXPECT_TRUE(in.getKeyDown(Key::Space));
    EXPECT_TRUE(in.getButtonDown("Fire"));
    EXPECT_TRUE(in.getButton("Fire"));
    in.keyEvent(Key::Space, true);  // key repeat is not a new press
    frames(1);
    EXPECT_FALSE(in.getKeyDown(Key::Space));
    EXPECT_TRUE(in.getKey(Key::Space));
    in.keyEvent(Key::Space, false);
    frames(1);
    EXPECT_TRUE(in.getKeyUp(Key::Space));
    EXPECT_TRUE(in.getButtonUp("Fire"));
    EXPECT_FALSE(in.getButton("Fire"));
    // No event is sent before this frame, so the release edge has to expire by itself.
    frames(1);
    EXPECT_FALSE(in.getKeyUp(Key::Space));
}

// A mouse button pressed and released between frames shows both edges in the same frame and is not
// held. Keys behave differently, as the next test shows for the same Fire button.
TEST_F(InputTest, PressAndReleaseBeforeOneFrameStillShowsThePress) {
    in.mouseButtonEvent(MouseButton::Right, true);
    in.mouseButtonEvent(MouseButton::Right, false);
    frames(1);
    EXPECT_TRUE(in.getButtonDown("Fire"));
    EXPECT_TRUE(in.getButtonUp("Fire"));
    EXPECT_FALSE(in.getButton("Fire"));
}

TEST_F(InputTest, AKeyTappedBetweenTwoFramesIsHeldForOneFrame) {
    in.keyEvent(Key::Space, true);
    in.keyEvent(Key::Space, false);
    frames(1);
    EXPECT_TRUE(in.getButtonDown("Fire"));
    EXPECT_TRUE(in.getButton("Fire"));
    EXPECT_FALSE(in.getButtonUp("Fire"));
    // The key's release was kept back for one frame and comes out here, although no new event was
    // sent.
    frames(1);
    EXPECT_FALSE(in.getButtonDown("Fire"));
    EXPECT_TRUE(in.getButtonUp("Fire"));
    EXPECT_FALSE(in.getButton("Fire"));
    frames(1);
    EXPECT_FALSE(in.getButtonUp("Fire"));
}

TEST_F(InputTest, EveryQuickTapAtALowFrameRateCounts) {
    // Nine taps, each pressed and let go between two frames of a 7 fps game.
    int downs = 0, heldFrames = 0;
    float steer = 0;
    for (int tap = 0; tap < 9; ++tap) {
        in.keyEvent(Key::Right, true);
        in.keyEvent(Key::Right, false);
        // Each tap takes two frames: the first shows the key down and held, the second shows the
        // release that was kept back.
        frames(1);
        downs += in.getKeyDown(Key::Right);
        heldFrames += in.getKey(Key::Right);
        // The raw value is used because the smoothed one would get no further than 0.05 in a
        // single frame.
        steer = std::max(steer, in.getAxisRaw("Steer"));
        frames(1);
        EXPECT_TRUE(in.getKeyUp(Key::Right)) << tap;
    }
    EXPECT_EQ(downs, 9);
    EXPECT_EQ(heldFrames, 9);
    EXPECT_EQ(steer, 1.0f) << "the tap moves the axis too";
}

TEST_F(InputTest, UnknownNamesLogOnceAndReadNothing) {
    LogCapture log;
    frames(1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(in.getAxis("Throttle"), 0.0f);
        EXPECT_FALSE(in.getButtonDown("Jump"));
    }
    EXPECT_EQ(log.count("Input axis Throttle is not set up"), 1);
    EXPECT_EQ(log.count("Input button Jump is not set up"), 1);
    // Each of the two names was read three times, yet the log holds two errors in total, so
    // repeated reads add nothing.
    EXPECT_EQ(log.errors().size(), 2u);
}

TEST_F(InputTest, MouseDeltaDrivesMouseAxesPerFrame) {
    // This first move gives the pointer a known place, so that the next one makes a delta of
    // exactly (30, -10).
    in.mouseMoved({100, 100});
    frames(1);
    in.mouseMoved({130, 90});
    frames(1);
    EXPECT_EQ(in.mouseDelta(), Vec2(30, -10));
    EXPECT_NEAR(in.getAxis("Look"), 15.0f, 1e-5f);  // 30 px × 0.5
    // With no move since the last frame the delta falls back to zero, and the axis follows it at
    // once.
    frames(1);
    EXPECT_EQ(in.getAxis("Look"), 0.0f);
}

TEST_F(InputTest, EachFingerIsItsOwnTouchWithPhasesPerFrame) {
    in.touchEvent(7, TouchPhase::Began, {10, 10});
    in.touchEvent(9, TouchPhase::Began, {500, 300});
    frames(1);
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.getTouch(0).fingerId, 7);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.getTouch(1).fingerId, 9);
    in.touchEvent(7, TouchPhase::Moved, {20, 15});
    frames(1);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.getTouch(0).deltaPosition, Vec2(10, 5));
    // A finger that sent no event this frame is still listed, with its phase set to Stationary.
    EXPECT_EQ(in.getTouch(1).phase, TouchPhase::Stationary);
    in.touchEvent(7, TouchPhase::Ended, {20, 15});
    frames(1);
    // An ended touch stays in the list for one frame so that its last phase can be read. After
    // that it goes, and finger 9 moves from index 1 to index 0, so a finger must be followed by
    // fingerId and not by index.
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Ended);
    frames(1);
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.getTouch(0).fingerId, 9);
}

TEST_F(InputTest, QuickTapBeganAndEndsOnConsecutiveFrames) {
    in.touchEvent(1, TouchPhase::Began, {5, 5});
    in.touchEvent(1, TouchPhase::Ended, {5, 5});
    frames(1);
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Began);
    // The end of the tap was held over from the first frame, so Began is not lost when both events
    // arrive together.
    frames(1);
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Ended);
    frames(1);
    EXPECT_EQ(in.touchCount(), 0);
}

TEST_F(InputTest, OnMobileTheMouseIsOneFinger) {
    in.setMobilePlatform(true);
    EXPECT_TRUE(in.isMobilePlatform());
    in.mouseMoved({40, 50});
    frames(1);
    EXPECT_EQ(in.touchCount(), 0);  // hovering is not touching
    in.mouseButtonEvent(MouseButton::Left, true);
    frames(1);
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.getTouch(0).fingerId, Input::kMouseFingerId);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Began);
    // Moving the pointer while the left button is down counts as dragging the finger.
    in.mouseMoved({60, 50});
    frames(1);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.getTouch(0).position, Vec2(60, 50));
    in.mouseButtonEvent(MouseButton::Left, false);
    frames(1);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Ended);
}

// After releaseAll() a held key gives its normal release edge, while a touch ends as Cancelled
// rather than Ended, so a reader can tell it from a finger that was lifted.
TEST_F(InputTest, LosingFocusLetsEverythingGo) {
    in.keyEvent(Key::Right, true);
    in.touchEvent(2, TouchPhase::Began, {1, 1});
    frames(1);
    in.releaseAll();
    frames(1);
    EXPECT_FALSE(in.getKey(Key::Right));
    EXPECT_TRUE(in.getKeyUp(Key::Right));
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Cancelled);
}

}  // namespace
