// Several fingers on the touch controls at once, as a player holds a phone:
// the left thumb steers, the right thumb holds Gas, and another finger taps
// Boost. Driven by an input script, by UI path and by screen position.

#include "engine/input/input_script.h"
#include "kit/player/custom_button.h"
#include "kit/player/mobile_ui.h"
#include "kit/player/user_input.h"
#include "rig_fixture.h"

#include <string>
#include <vector>

namespace playertest {
namespace {

using Torvek::MobileUI;
using Torvek::UserInput;

struct Sample {
    float steer = 0, gas = 0;
    bool boost = false;
};

class MultiTouch : public RigWorld {
protected:
    void SetUp() override {
        RigWorld::SetUp();
        input.setMobilePlatform(true);
        GameObject* o = w.createObject("MobileUI", &canvasObject->transform());
        auto* rt = o->addComponent<RectTransform>();
        rt->setAnchors({0, 0}, {1, 1});
        rt->setSizeDelta({0, 0});
        w.beginBatch();
        auto* ui = o->addComponent<MobileUI>();
        ui->LeftButton = button<CustomButton>("Left", {0, 0}, &o->transform());
        ui->RightButton = button<CustomButton>("Right", {300, 0}, &o->transform());
        ui->AccelerometrButton = button<CustomButton>("Gas", {1700, 0}, &o->transform());
        ui->BoostButton = button<CustomButton>("Boost", {1700, 300}, &o->transform());
        w.endBatch();
        GameObject* d = w.createObject("Input");
        driver = d->addComponent<UserInput>();
        driver->Initialize(car("Car_0"));
    }

    /// Plays the script for `frames` frames and samples the driver each frame.
    std::vector<Sample> play(const std::string& json, int frames) {
        std::string error;
        auto script = InputScript::parse(json, "test.json", error);
        EXPECT_TRUE(script) << error;
        if (!script) return {};
        InputScript* s = script.get();
        input.setScript(std::move(script));
        std::vector<Sample> out;
        for (int i = 0; i < frames; ++i) {
            frame();
            out.push_back({driver->TargetHorizontal(), driver->Acceleration(), driver->Boost()});
        }
        EXPECT_TRUE(s->errors().empty()) << s->errors().front();
        return out;
    }

    UserInput* driver = nullptr;
};

TEST_F(MultiTouch, SteerWithOneThumbWhileTheOtherHoldsGasAndTapsBoost) {
    const auto run = play(R"({ "events": [
        { "frame": 2, "until": 40, "type": "hold", "path": "Canvas/MobileUI/Left" },
        { "frame": 2, "until": 60, "type": "hold", "path": "Canvas/MobileUI/Gas" },
        { "frame": 10, "type": "tap", "path": "Canvas/MobileUI/Boost" },
        { "frame": 20, "until": 24, "type": "hold", "position": [1800, 350] }
    ] })",
                          64);
    ASSERT_EQ(run.size(), 64u);
    std::vector<int> boostFrames;
    for (int f = 4; f < 40; ++f) {
        EXPECT_EQ(run[f].steer, -1.0f) << "frame " << f;
        EXPECT_EQ(run[f].gas, 1.0f) << "frame " << f;
        if (run[f].boost) boostFrames.push_back(f);
    }
    // Each Boost touch shows while its finger is on the button, and only then.
    ASSERT_FALSE(boostFrames.empty());
    EXPECT_GE(boostFrames.front(), 10);
    EXPECT_LE(boostFrames.front(), 11);
    int tapFrames = 0, holdFrames = 0;
    for (int f : boostFrames) (f < 20 ? tapFrames : holdFrames)++;
    EXPECT_EQ(tapFrames, 1) << "a tap lasts one frame";
    EXPECT_EQ(holdFrames, 4) << "the held Boost lasts frames 20 to 23";
    // The steering thumb lifts; the other keeps the gas down.
    for (int f = 41; f < 60; ++f) {
        EXPECT_EQ(run[f].steer, 0.0f) << "frame " << f;
        EXPECT_EQ(run[f].gas, 1.0f) << "frame " << f;
    }
    EXPECT_EQ(run[62].gas, 0.0f);
}

// A button keeps the finger that pressed it until that finger lifts, even
// when it slides onto the other arrow; a touch the system cancels lets go
// like a lift. Touches aimed by path and by position mix freely.
TEST_F(MultiTouch, AThumbKeepsItsArrowUntilItLiftsAndACancelledTouchLetsGo) {
    const auto run = play(R"({ "events": [
        { "frame": 2, "type": "touchBegan", "finger": 1, "path": "Canvas/MobileUI/Left" },
        { "frame": 2, "type": "touchBegan", "finger": 2, "path": "Canvas/MobileUI/Gas" },
        { "frame": 10, "type": "touchMoved", "finger": 1, "path": "Canvas/MobileUI/Right" },
        { "frame": 20, "type": "touchEnded", "finger": 1 },
        { "frame": 22, "type": "touchBegan", "finger": 1, "position": [400, 50] },
        { "frame": 25, "type": "touchCancelled", "finger": 2 },
        { "frame": 30, "type": "touchEnded", "finger": 1 }
    ] })",
                          34);
    ASSERT_EQ(run.size(), 34u);
    EXPECT_EQ(run[5].steer, -1.0f);
    EXPECT_EQ(run[5].gas, 1.0f);
    EXPECT_EQ(run[14].steer, -1.0f) << "the left arrow keeps the thumb that pressed it";
    EXPECT_EQ(run[14].gas, 1.0f);
    EXPECT_EQ(run[21].steer, 0.0f);
    EXPECT_EQ(run[24].steer, 1.0f) << "the same finger id, put down on the right arrow";
    EXPECT_EQ(run[24].gas, 1.0f);
    EXPECT_EQ(run[28].gas, 0.0f) << "the cancelled touch still holds Gas";
    EXPECT_EQ(run[28].steer, 1.0f);
    EXPECT_EQ(run[33].steer, 0.0f);
    EXPECT_EQ(input.touchCount(), 0);
}

}  // namespace
}  // namespace playertest
