#include "engine/platform/window.h"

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
