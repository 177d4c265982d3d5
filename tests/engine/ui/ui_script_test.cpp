/*
 * Plays JSON input scripts against a button found by its path and checks clicks, pressed time and
 * error reports. play() parses a script and hands it to Input, which acts on it as the world's
 * frames run. The button sits in a stretched panel, so its place on screen follows the screen
 * size.
 */
#include "engine/input/input_script.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

class UIScript : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        GameObject* panel = w.createObject("Panel", &canvasObject->transform());
        auto* prt = panel->addComponent<RectTransform>();
        // Anchors at opposite corners with a zero sizeDelta make the panel fill the canvas. The
        // button hangs from the bottom-right corner: at 1920 wide its centre is x = 1920 - 300 =
        // 1620, y = 200.
        prt->setAnchors({0, 0}, {1, 1});
        prt->setSizeDelta({0, 0});
        RectTransform* rt = element("Button", {1, 0}, {-300, 200}, {240, 120}, prt);
        rt->gameObject().addComponent<UIImage>();
        btn = rt->gameObject().addComponent<UIButton>();
        btn->onClick.subscribe([this] { ++clicks; });
    }
    InputScript* play(const std::string& json) {
        std::string error;
        auto s = InputScript::parse(json, "ui.json", error);
        EXPECT_TRUE(s) << error;
        // Taken before the move, which leaves s empty. Input owns the script from then on, so the
        // returned pointer is good only while that script stays set.
        InputScript* raw = s.get();
        input.setScript(std::move(s));
        return raw;
    }
    UIButton* btn = nullptr;
    int clicks = 0;
};

TEST_F(UIScript, TapByPathClicksTheButtonOnceOnDesktopAndOnMobile) {
    for (bool mobile : {false, true}) {
        for (Vec2 screen : {Vec2(1920, 1080), Vec2(2400, 1080)}) {
            clicks = 0;
            input.setMobilePlatform(mobile);
            ui.setScreenSize(screen);
            // Script frames count from the world's start, and the world is shared by all four
            // rounds. If 20 frames have already run, the tap must be set for frame 25, since a
            // fixed number would lie in the past.
            uint64_t start = w.time().frameCount + 5;
            play(R"([{"frame": )" + std::to_string(start) +
                 R"(, "type": "tap", "path": "Canvas/Panel/Button"}])");
            w.runFrames(20, kDt);
            EXPECT_EQ(clicks, 1) << (mobile ? "mobile " : "desktop ") << screen.x;
            EXPECT_TRUE(input.script()->errors().empty());
            EXPECT_TRUE(input.script()->finished());
        }
    }
}

TEST_F(UIScript, HoldKeepsTheButtonPressedForTheInterval) {
    input.setMobilePlatform(true);
    play(R"([{"time": 0.25, "until": 0.5, "type": "hold", "path": "Canvas/Panel/Button"}])");
    int pressedFrames = 0;
    // Sixty frames cover one second, well past the release at 0.5 s, so both the press and the
    // click fall inside the loop.
    for (int f = 0; f < 60; ++f) {
        w.frame(kDt);
        if (btn->isPressed()) ++pressedFrames;
    }
    EXPECT_EQ(pressedFrames, 15);  // 0.25 s at 60 frames per second
    EXPECT_EQ(clicks, 1);          // released over it
}

TEST_F(UIScript, TapOnAHiddenElementIsAnErrorAndClicksNothing) {
    btn->gameObject().setActive(false);
    LogCapture log;
    InputScript* s = play(R"([{"frame": 2, "type": "tap", "path": "Canvas/Panel/Button"}])");
    w.runFrames(5, kDt);
    EXPECT_EQ(clicks, 0);
    // One error in the script and one in the log: a failed step is reported once and not again on
    // later frames. The /0 in the message is the step's index in the script.
    ASSERT_EQ(s->errors().size(), 1u);
    EXPECT_NE(s->errors()[0].find("ui.json: /0 (tap): no UI element at \"Canvas/Panel/Button\""),
              std::string::npos)
        << s->errors()[0];
    EXPECT_EQ(log.errors().size(), 1u);
}

}  // namespace
}  // namespace uitest
