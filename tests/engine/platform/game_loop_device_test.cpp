// The loop tells the game what the device is before the first frame, so the
// game starts at a quality it carries; a headless screenshot is drawn at the
// level the game runs at.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/platform/game_loop.h"
#include "engine/render/render_components.h"

#include "support/still_showcase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

struct FrameCount : Component {
    int frames = 0;
    void onFrame() override { ++frames; }
};

TEST(GameLoopDevice, TheDeviceIsToldOnceBeforeTheFirstFrame) {
    for (bool gles : {false, true}) {
        World world;
        auto* counter = world.createObject("Counter")->addComponent<FrameCount>();
        GameLoopSettings s;
        s.headless = true;
        s.frames = 3;
        s.gles = gles;
        std::vector<int> framesAtCall;
        DeviceTraits told;
        s.deviceReady = [&](const DeviceTraits& d) {
            framesAtCall.push_back(counter->frames);
            told = d;
        };
        const GameLoopResult r = GameLoop::run(world, s);
        ASSERT_TRUE(r.error.empty()) << r.error;
        EXPECT_EQ(framesAtCall, std::vector<int>{0}) << "once, before any frame";
        EXPECT_EQ(told.gles, gles);
        EXPECT_FALSE(told.tileMultisample) << "headless opens no context to ask";
        EXPECT_GT(told.systemRamMb, 0);
        EXPECT_EQ(r.device.gles, told.gles);
        EXPECT_EQ(r.device.systemRamMb, told.systemRamMb);
    }
}

TEST(GameLoopDevice, AHeadlessScreenshotIsDrawnAtTheGamesLevel) {
    // What the frame holds in GL follows the level: Low's targets are a
    // fraction of Ultra's.
    registerRenderComponents();
    Resources::setContentRoot(VANDREL_CONTENT_DIR);
    int64_t held[2] = {0, 0};
    const int levels[2] = {0, 3};
    for (int i = 0; i < 2; ++i) {
        World world;
        std::string error;
        ASSERT_TRUE(test_support::loadStillShowcase(world, error)) << error;
        GameLoopSettings s;
        s.headless = true;
        s.frames = 3;
        s.headlessWidth = 320;
        s.headlessHeight = 200;
        s.screenshot =
            std::string(VANDREL_BINARY_DIR) + "/loop_quality_" + std::to_string(levels[i]) + ".png";
        s.screenshotFrame = 1;
        s.controls = [level = levels[i]] { return LoopControls{60, level, true}; };
        const GameLoopResult r = GameLoop::run(world, s);
        ASSERT_TRUE(r.error.empty()) << r.error;
        ASSERT_TRUE(r.screenshotTaken);
        held[i] = r.render.gpuBytesMax;
    }
    // Ultra's 4096² shadow map alone is 64 MB; Low has a 1² one.
    EXPECT_GT(held[1] - held[0], int64_t{60} << 20);
}

}  // namespace
