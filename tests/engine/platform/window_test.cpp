#include "engine/platform/window.h"

#include "engine/core/world.h"
#include "engine/platform/game_loop.h"

#include <SDL.h>

#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace engine;

TEST(OpenUrl, OnlyWebLinksAreOpened) {
    LogCapture log;
    Log::setStderr(false);
    for (const char* url :
         {"file:///etc/passwd", "javascript:alert(1)", "ftp://x", "", "sh -c x"}) {
        EXPECT_FALSE(platform::openUrl(url)) << url;
    }
    EXPECT_EQ(log.errors().size(), 5u);
}

// Needs a display: tests/e2e/window_test.sh runs this under Xvfb and checks
// that it ran rather than skipped.
TEST(WindowOnDisplay, OpensWithAGlContextAndReportsItsSize) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    std::string error;
    WindowSettings s;
    s.width = 320;
    s.height = 200;
    s.vsync = false;
    auto w = Window::open(s, error);
    ASSERT_NE(w, nullptr) << error;
    EXPECT_EQ(w->drawableWidth(), 320);
    EXPECT_EQ(w->drawableHeight(), 200);
    EXPECT_NE(w->glProcAddress("glClear"), nullptr);
    int quits = 0;
    WindowEvents events;
    events.quit = [&] { ++quits; };
    EXPECT_TRUE(w->pumpEvents(events));
    w->swapBuffers();
    EXPECT_EQ(quits, 0);
}

// The game's menus change the cap, the quality and screen sleep while the
// loop runs; the loop must follow them (under Xvfb, like the test above).
TEST(WindowOnDisplay, TheLoopFollowsTheControlsTheGameChanges) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    World world;
    GameLoopSettings s;
    s.window.width = 320;
    s.window.height = 200;
    s.window.vsync = false;
    s.maxFps = 0;  // uncapped until the game says otherwise
    s.frames = 12;
    int asked = 0;
    s.controls = [&] {
        ++asked;
        return LoopControls{20, 0, false};
    };
    const GameLoopResult r = GameLoop::run(world, s);
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.frames, 12);
    EXPECT_EQ(asked, 12);
    // Eleven waits of a 20 fps frame at the least.
    EXPECT_GE(r.realSeconds, 0.5);
    EXPECT_EQ(SDL_IsScreenSaverEnabled(), SDL_TRUE);
}
