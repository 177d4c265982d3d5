#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/game_loop.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace engine;

namespace {

void push(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
}

// The longest frame the game saw.
struct FrameWatch : Component {
    float longest = 0;
    std::atomic<int> frames{0};
    void onFrame() override {
        longest = std::max(longest, world()->time().unscaledDeltaTime);
        ++frames;
    }
};

}  // namespace

// Needs a display: tests/e2e/window_test.sh runs it under Xvfb. The phone's
// app events come in while the real loop runs; the time spent away must not
// turn into frames or game time.
TEST(WindowOnDisplay, TheLoopDrawsNothingInTheBackgroundAndGoesOnAfter) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    Log::setStderr(false);
    World world;
    world.setTimeScale(0.5f);
    auto* watch = world.createObject("Watch")->addComponent<FrameWatch>();
    GameLoopSettings s;
    s.frames = 30;
    s.maxFps = 60;
    s.window.width = 320;
    s.window.height = 200;
    s.window.vsync = false;
    constexpr auto kAway = std::chrono::milliseconds(600);
    std::thread phone([&] {
        // Once the loop runs: before the window opens SDL has no queue.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (watch->frames < 5 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        push(SDL_APP_WILLENTERBACKGROUND);
        push(SDL_APP_DIDENTERBACKGROUND);
        std::this_thread::sleep_for(kAway);
        push(SDL_APP_WILLENTERFOREGROUND);
        push(SDL_APP_DIDENTERFOREGROUND);
    });
    const GameLoopResult r = GameLoop::run(world, s);
    phone.join();
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.frames, 30);
    EXPECT_EQ(world.time().timeScale, 0.5f) << "the time scale came back";
    EXPECT_GT(r.realSeconds, std::chrono::duration<double>(kAway).count());
    // Frames are short even on a busy machine; the time away is not.
    const float away = std::chrono::duration<float>(kAway).count();
    EXPECT_LT(watch->longest, away / 2) << "the time away came back as one long frame";
}
