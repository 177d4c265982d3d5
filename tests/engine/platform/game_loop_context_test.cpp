#include "engine/core/component.h"
#include "engine/core/content.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "engine/platform/game_loop.h"
#include "engine/render/image.h"
#include "engine/render/render_components.h"

#include "support/picture_compare.h"
#include "support/still_showcase.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace engine;

namespace {

// Does to the window what a phone does while the app is away: the GL
// context goes and SDL makes a new one current, then says so.
struct ContextThief : Component {
    uint64_t atFrame = ~uint64_t{0};
    bool swapped = false;
    void onFrame() override {
        if (world()->time().frameCount == atFrame) startRoutine(swapAfterDrawing(this));
    }
    static Routine swapAfterDrawing(ContextThief* self) {
        co_await EndOfFrame{};  // the frame is drawn; the next one starts with the events
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        SDL_GLContext old = SDL_GL_GetCurrentContext();
        SDL_GLContext fresh = window ? SDL_GL_CreateContext(window) : nullptr;
        if (!fresh) co_return;
        SDL_GL_MakeCurrent(window, fresh);
        SDL_GL_DeleteContext(old);
        SDL_Event e{};
        e.type = SDL_RENDER_DEVICE_RESET;
        SDL_PushEvent(&e);
        self->swapped = true;
    }
};

using test_support::loadStillShowcase;

// Runs the windowed loop on the still scene and shoots frame 30; the context
// is swapped after frame `swapAt` when that is not negative.
Image run(int swapAt, bool& swapped, std::string& error) {
    World world;
    Image shot;
    if (!loadStillShowcase(world, error)) return shot;
    auto* thief = world.createObject("Thief")->addComponent<ContextThief>();
    thief->atFrame = swapAt < 0 ? ~uint64_t{0} : static_cast<uint64_t>(swapAt);
    GameLoopSettings s;
    s.frames = 32;
    s.window.width = 320;
    s.window.height = 200;
    s.window.vsync = false;
    const std::string path =
        std::string(VANDREL_BINARY_DIR) + "/context_reset_" + std::to_string(swapAt) + ".png";
    s.screenshot = path;
    s.screenshotFrame = 30;
    const GameLoopResult r = GameLoop::run(world, s);
    error = r.error;
    swapped = thief->swapped;
    if (error.empty()) shot = Image::loadPng(path, error);
    return shot;
}

}  // namespace

// Needs a display: tests/e2e/window_test.sh runs it under Xvfb.
TEST(WindowOnDisplay, ANewGlContextMidRunDrawsTheSameFrames) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    Log::setStderr(false);
    registerRenderComponents();
    Resources::setContentRoot(VANDREL_CONTENT_DIR);
    std::string error;
    bool swapped = false;
    const Image steady = run(-1, swapped, error);
    ASSERT_TRUE(error.empty()) << error;
    const int errorsBefore = Log::errorCount();
    const Image restored = run(10, swapped, error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_TRUE(swapped) << "the test could not make a second context";
    EXPECT_EQ(Log::errorCount(), errorsBefore);

    ASSERT_EQ(steady.pixels().size(), restored.pixels().size());
    ASSERT_FALSE(steady.pixels().empty());
    EXPECT_LT(test_support::meanDifference(steady, restored), 1.0)
        << "the frame after the new context is the frame before";
}
