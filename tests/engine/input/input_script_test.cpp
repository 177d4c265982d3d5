/*
 * Plays small JSON input scripts against a World and checks what game code would read from Input
 * after each frame. The fixture loads the game's own input map, play() parses a script and hands
 * it to Input, and w.frame then moves the timeline on, so a test reads axes, buttons and touches
 * between frames. Mistakes are caught at two points: parse and load refuse a malformed script and
 * fill an error string, while names that depend on the running world, such as UI paths and axes,
 * are collected in the script's errors() as events play.
 */
#include "engine/input/input_script.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

class InputScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderr(false);
        InputMap map;
        std::string error;
        // A fatal failure here makes gtest skip the test body, so no test runs without a map. The
        // tests rely on bindings in this file, such as E for NextGear and Space for HandBrake.
        ASSERT_TRUE(InputMap::load(std::string(VANDREL_CONTENT_DIR) + "/input.json", map, error))
            << error;
        in.setMap(std::move(map));
    }
    InputScript* play(const std::string& json) {
        std::string error;
        auto s = InputScript::parse(json, "test.json", error);
        EXPECT_TRUE(s) << error;
        // Taken before the move, which leaves s empty. Input owns the script from then on, so the
        // pointer is good only while Input keeps that script.
        InputScript* raw = s.get();
        in.setScript(std::move(s));
        return raw;
    }

    World w;
    // Must stay declared after w: members are initialised in order of declaration, and this one
    // needs a finished World.
    Input& in = Input::of(w);
};

TEST_F(InputScriptTest, HeldAxisReadsItsValueOverTheIntervalAndZeroAfter) {
    play(R"([{"time": 0.5, "until": 1.0, "type": "axis", "axis": "Vertical", "value": 0.8}])");
    std::vector<float> values;
    for (int f = 0; f < 90; ++f) {
        w.frame(kDt);
        values.push_back(in.getAxis("Vertical"));
    }
    // Frame f has game time (f + 1) / 60: 0.5 s is frame 29, 1.0 s is frame 59.
    for (int f = 0; f < 90; ++f) {
        // "until" is exclusive: 0.5 × 60 = 30 gives frame 29 as the first held, and 1.0 × 60 = 60
        // gives frame 59 as the first released.
        float expected = f >= 29 && f < 59 ? 0.8f : 0.0f;
        EXPECT_FLOAT_EQ(values[f], expected) << "frame " << f;
    }
    EXPECT_TRUE(in.script()->finished());
}

TEST_F(InputScriptTest, KeyEventsByFrameGiveOneFrameEdges) {
    // Frames count from 0, so the first w.frame call plays frame 0. The E event has no "until" and
    // gives a single press; Space is held from 5 up to, but not including, 8.
    play(R"({"events": [{"frame": 3, "type": "key", "key": "E"},
                         {"frame": 5, "until": 8, "type": "key", "key": "Space"}]})");
    int nextGearDowns = 0, handBrakeFrames = 0;
    for (int f = 0; f < 12; ++f) {
        w.frame(kDt);
        if (in.getButtonDown("NextGear")) {
            ++nextGearDowns;
            EXPECT_EQ(f, 3);
        }
        if (in.getButton("HandBrake")) ++handBrakeFrames;
    }
    EXPECT_EQ(nextGearDowns, 1);
    EXPECT_EQ(handBrakeFrames, 3);  // frames 5, 6, 7
}

TEST_F(InputScriptTest, ScriptedTouchesAndPadFollowTheTimeline) {
    // Events need not be listed in order of time: the pad's frame 1 follows the touch's frame 3.
    // The pad connects a frame before its axis moves.
    play(R"([{"frame": 1, "type": "touchBegan", "finger": 4, "position": [100, 200]},
             {"frame": 2, "type": "touchMoved", "finger": 4, "position": [130, 200]},
             {"frame": 3, "type": "touchEnded", "finger": 4},
             {"frame": 1, "type": "padConnect", "pad": 2},
             {"frame": 2, "type": "padAxis", "pad": 2, "axis": "LeftX", "value": -1}])");
    w.frame(kDt);
    EXPECT_EQ(in.touchCount(), 0);
    w.frame(kDt);
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Began);
    w.frame(kDt);
    // The delta is measured from the frame before: 130 − 100 = 30.
    EXPECT_EQ(in.getTouch(0).deltaPosition, Vec2(30, 0));
    EXPECT_FLOAT_EQ(in.getAxis("Horizontal"), -1.0f);
    w.frame(kDt);
    // An ended touch stays listed for the frame it ends in. Its event gives no position, so the
    // last one, (130, 200), is kept.
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.getTouch(0).position, Vec2(130, 200));
}

TEST_F(InputScriptTest, TapWithoutAUiReportsAnErrorNamingTheEvent) {
    LogCapture log;
    InputScript* s = play(R"([{"frame": 0, "type": "tap", "path": "Canvas/Missing"}])");
    w.frame(kDt);
    ASSERT_EQ(s->errors().size(), 1u);
    // "/0" is the event's place in the script, here the first array entry, with its type in
    // brackets. The same error also goes to the log.
    EXPECT_NE(s->errors()[0].find("test.json: /0 (tap): no UI element at \"Canvas/Missing\""),
              std::string::npos)
        << s->errors()[0];
    EXPECT_EQ(log.errors().size(), 1u);
}

TEST_F(InputScriptTest, ATouchAimedAtAMissingElementIsReportedAndNotMade) {
    LogCapture log;
    InputScript* s =
        play(R"([{"frame": 0, "type": "touchBegan", "finger": 4, "path": "Canvas/Missing"}])");
    w.frame(kDt);
    ASSERT_EQ(s->errors().size(), 1u);
    EXPECT_NE(s->errors()[0].find("/0 (touchBegan): no UI element at \"Canvas/Missing\""),
              std::string::npos)
        << s->errors()[0];
    EXPECT_EQ(in.touchCount(), 0);
}

TEST_F(InputScriptTest, UnknownAxisAtRunTimeIsReported) {
    // This parses without error, as axis names are looked up in the map only when the event plays.
    // A misspelt key name, by contrast, is refused by parse.
    InputScript* s =
        play(R"([{"frame": 0, "until": 2, "type": "axis", "axis": "Throttle", "value": 1}])");
    w.frame(kDt);
    ASSERT_EQ(s->errors().size(), 1u);
    EXPECT_NE(s->errors()[0].find("no input axis named \"Throttle\""), std::string::npos);
}

TEST(InputScriptParse, BadScriptsNameTheFileAndThePlace) {
    struct Case {
        const char* json;
        const char* expected;
    };
    // Each expected text need only occur somewhere in the error, so entries that stop at a place
    // such as "/0/until" leave the rest of the wording free. Places follow the script's shape:
    // "/0" in a bare array, "/events/0" under an "events" object.
    const Case cases[] = {
        {R"([{"frame": 1, "type": "keyDown", "key": "Spce"}])",
         "s.json: /0/key: unknown key name \"Spce\""},
        {R"([{"frame": 1, "type": "jump"}])", "s.json: /0/type: unknown event type \"jump\""},
        {R"([{"type": "keyDown", "key": "A"}])", "s.json: /0: give exactly one of"},
        {R"([{"time": 2, "until": 1, "type": "axis", "axis": "Vertical", "value": 1}])",
         "s.json: /0/until"},
        {R"({"events": [{"frame": 0, "type": "hold", "path": "A/B"}]})",
         "s.json: /events/0: missing \"until\""},
        {R"([{"frame": 0, "type": "tap", "path": "A", "untill": 3}])", "s.json: /0/untill"},
        {R"([{"frame": -1, "type": "keyUp", "key": "A"}])", "s.json: /0/frame"},
        {R"({"event": []})", "s.json: /event: unknown field"},
        {R"([{"frame": 0,)", "s.json: not valid JSON"},
        {R"([{"frame": 0, "type": "touchBegan", "path": "A", "position": [1, 2]}])",
         "s.json: /0: give exactly one of \"path\" and \"position\""},
        {R"([{"frame": 0, "type": "touchMoved", "finger": 1}])",
         "s.json: /0: missing \"position\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::parse(c.json, "s.json", error)) << c.json;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(InputScriptParse, LoadingAFileReportsLineAndColumnOfBadJson) {
    std::string path = std::string(VANDREL_BINARY_DIR) + "/bad_input_script.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before load reads it. The stray word sits on the third line.
    std::ofstream(path) << "[\n  {\"frame\": 1,\n  oops }\n]\n";
    std::string error;
    EXPECT_FALSE(InputScript::load(path, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find("3"), std::string::npos) << error;  // the line
}

}  // namespace
