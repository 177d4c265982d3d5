/*
 * Drives a world frame by frame until a frame limit, a quit request or an error ends the run, and
 * gathers counts, timings and the error text in one result. The headless path steps by a fixed
 * time and creates a renderer for the screenshot frame alone. The windowed path measures
 * steady-clock time, passes SDL events to the lifecycle and the input translator, and paces itself
 * to the cap. Both lend their renderer to RenderWorld and detach it before its owner is destroyed.
 */
#include "engine/platform/game_loop.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/app_lifecycle.h"
#include "engine/platform/platform_services.h"
#include "engine/platform/sdl_input_translator.h"
#include "engine/platform/ui_render_bridge.h"
#include "engine/render/image.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_system.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kBackgroundPoll = std::chrono::milliseconds(50);  // event checks while away

// A negative index keeps the default level that RendererConfig starts with.
RendererConfig rendererConfig(const GameLoopSettings& s) {
    RendererConfig c;
    if (s.qualityIndex >= 0) c.qualityIndex = s.qualityIndex;
    return c;
}

// The result is filled in before the callback runs, so the game and the caller of run see the same
// traits. SDL reports the memory in megabytes.
void tellDevice(const GameLoopSettings& s, GameLoopResult& result, bool gles,
                bool tileMultisample) {
    result.device = DeviceTraits{gles, tileMultisample, SDL_GetSystemRAM()};
    if (s.deviceReady) s.deviceReady(result.device);
}

// The time from one frame start to the next: a cap of 60 gives 1/60 s, about 16.7 ms. A cap of
// zero or less gives a zero period, which the windowed loop takes as no pacing.
Clock::duration periodOf(int maxFps) {
    return maxFps > 0 ? std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(1.0 / maxFps))
                      : Clock::duration::zero();
}

// Returns an empty string on success, otherwise the reason the read or the save failed. It needs
// the frame's pixels still in place, so it has to run before the buffers are swapped.
std::string saveShot(Renderer& renderer, const std::string& path) {
    Image image;
    if (std::string why = renderer.readPixels(image); !why.empty()) return why;
    // The screen is opaque: what translucent UI left in the alpha channel is
    // not part of the picture.
    std::vector<uint8_t>& px = image.pixels();
    // Four bytes a pixel with alpha last, so bytes 3, 7, 11 and so on are set.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    if (std::string why = image.savePng(path); !why.empty()) return why;
    Log::info("Screenshot {0}x{1} saved to {2}", image.width(), image.height(), path);
    return {};
}

double secondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// The game asked to end (its quit button): the run ends after this frame.
bool quitAsked(World& world, GameLoopResult& result) {
    // result.quit is set for the game's own request only; a run ended by its window or a limit
    // leaves it false.
    if (!PlatformServices::of(world).quitRequested()) return false;
    result.quit = true;
    return true;
}

}  // namespace

GameLoopResult GameLoop::run(World& world, const GameLoopSettings& settings) {
    return settings.headless ? runHeadless(world, settings) : runWindowed(world, settings);
}

GameLoopResult GameLoop::runHeadless(World& world, const GameLoopSettings& s) {
    GameLoopResult result;
    // Zero is a real count and runs no frame; a negative one becomes 600, which is 10 s of game
    // time at the default step.
    const int frames = s.frames >= 0 ? s.frames : 600;
    RenderWorld& render = RenderWorld::of(world);
    render.setViewSize(s.headlessWidth, s.headlessHeight);
    // The UI lays out for the screen the screenshot would have.
    UiRenderBridge::install(world);
    UISystem::of(world).setScreenSize(
        {static_cast<float>(s.headlessWidth), static_cast<float>(s.headlessHeight)});
    std::unique_ptr<OffscreenRenderer> offscreen;
    tellDevice(s, result, s.gles, false);
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        // Compared with the 0-based index, so 0 captures the first frame. An index at or past the
        // frame count is never reached, and screenshotTaken stays false.
        const bool shoot = !s.screenshot.empty() && i == s.screenshotFrame;
        if (shoot) {
            RendererConfig config = rendererConfig(s);
            // Drawn at the level the game runs at now, as a window would be.
            if (s.controls) {
                if (const int chosen = s.controls().qualityIndex; chosen >= 0)
                    config.qualityIndex = chosen;
            }
            offscreen =
                OffscreenRenderer::create(s.headlessWidth, s.headlessHeight, config, result.error,
                                          s.gles ? GlApi::Es : GlApi::Desktop);
            // The reason is already in result.error, so the prefix goes in front of it.
            if (!offscreen) {
                result.error = "cannot render the screenshot offscreen: " + result.error;
                break;
            }
            render.attachRenderer(&offscreen->renderer());
        }
        // Timed from here so that creating the offscreen context does not count as frame time.
        const auto frameStart = Clock::now();
        world.frame(s.frameDt);
        ++result.frames;
        if (shoot) {
            result.render.add(render.stats(), secondsSince(frameStart));
            // Later frames go back to running without drawing. The offscreen object itself stays
            // alive, since the pixels are still to be read from it.
            render.attachRenderer(nullptr);
            result.error = saveShot(offscreen->renderer(), s.screenshot);
            if (!result.error.empty()) break;
            Log::info("Screenshot drawn by {0}", offscreen->context().rendererName());
            result.screenshotTaken = true;
        }
        // Asked after the screenshot is saved, so a game that quits on that very frame still gets
        // its picture.
        if (quitAsked(world, result)) break;
    }
    result.realSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

GameLoopResult GameLoop::runWindowed(World& world, const GameLoopSettings& s) {
    GameLoopResult result;
    AppLifecycle::beforeVideoStarts();
    // A window or renderer that fails to start returns early, with the reason in result.error and
    // no frames run.
    std::unique_ptr<Window> window = Window::open(s.window, result.error);
    if (!window) return result;
    std::unique_ptr<Renderer> renderer = Renderer::create(rendererConfig(s), result.error);
    if (!renderer) {
        result.error = "the renderer cannot start: " + result.error;
        return result;
    }
    // Framebuffer 0 is the window's own. Its size is in drawable pixels, which on a high-density
    // screen can be more than the window's size.
    renderer->setOutputFramebuffer(0, window->drawableWidth(), window->drawableHeight());
    tellDevice(s, result, renderer->gles(), renderer->tileMultisample());
    RenderWorld& render = RenderWorld::of(world);
    render.attachRenderer(renderer.get());
    UiRenderBridge::install(world);
    UISystem& ui = UISystem::of(world);
    SdlInputTranslator translator(Input::of(world));

    // The handlers below capture locals by reference, so they must not be kept beyond this call.
    bool open = true;
    WindowEvents events;
    events.quit = [&open] { open = false; };
    events.resized = [&renderer](int w, int h) { renderer->setOutputFramebuffer(0, w, h); };
    events.contextReset = [&renderer, &result] {
        renderer->contextLost();
        std::string why;
        if (!renderer->contextRestored(why))
            result.error = "the GL context came back unusable: " + why;
    };
    AppLifecycle lifecycle(world, window.get());
    events.raw = [&translator, &lifecycle](const void* e) {
        lifecycle.handle(e);
        translator.handle(e);  // also lets go of the fingers when the app goes away
    };
    // Before the first events: positions in them are scaled by these sizes.
    translator.setScreen(window->width(), window->height(), window->drawableWidth(),
                         window->drawableHeight());

    const auto start = Clock::now();
    auto framePeriod = periodOf(s.maxFps);
    // What is in force now, to compare the game's wishes against. The level is read from the
    // renderer because the setting may be -1. Screen sleep starts as true, so the window is first
    // told when the game asks for false.
    LoopControls applied{s.maxFps, renderer->qualityIndex(), true};
    auto last = start;
    auto nextFrame = start;
    while (open && (s.frames < 0 || result.frames < s.frames)) {
        // Pumping comes first, so a lifecycle quit or a failed context restore from this same pump
        // ends the run before another frame is drawn.
        if (!window->pumpEvents(events) || lifecycle.quitRequested() || !result.error.empty())
            break;
        if (lifecycle.inBackground()) {
            // Nothing to draw on; the time away is no frame's time.
            lifecycle.backgroundTick();
            std::this_thread::sleep_for(kBackgroundPoll);
            // Without this the first frame back would get the whole absence as its time step.
            last = nextFrame = Clock::now();
            continue;
        }
        if (s.controls) {
            const LoopControls want = s.controls();
            if (want.maxFps != applied.maxFps) framePeriod = periodOf(want.maxFps);
            if (want.qualityIndex >= 0 && want.qualityIndex != applied.qualityIndex)
                renderer->setQuality(want.qualityIndex);
            if (want.keepScreenOn != applied.keepScreenOn)
                window->setKeepScreenOn(want.keepScreenOn);
            applied = want;
        }
        // Fullscreen switches and some window managers resize without an event.
        const int w = window->drawableWidth(), h = window->drawableHeight();
        if (w != renderer->outputWidth() || h != renderer->outputHeight())
            renderer->setOutputFramebuffer(0, w, h);
        translator.setScreen(window->width(), window->height(), w, h);
        ui.setScreenSize({static_cast<float>(w), static_cast<float>(h)});
        const auto now = Clock::now();
        // Counted from the start of the loop, so time spent in the background is included.
        if (s.seconds >= 0 && std::chrono::duration<double>(now - start).count() >= s.seconds)
            break;
        // A frame longer than the world's step budget is cut there by the world.
        const float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        // The first frame has no earlier one to measure from and gets 1/60 s. Later ones get at
        // least 0.1 ms, so the world never sees a zero step: 0.02 ms becomes 0.1 ms.
        world.frame(result.frames == 0 ? 1.0f / 60.0f : std::max(dt, 1e-4f));
        result.render.add(render.stats(), secondsSince(now));
        const bool shoot = !s.screenshot.empty() && result.frames == s.screenshotFrame;
        ++result.frames;
        if (shoot) {
            // Read before the swap, after which the back buffer's contents are undefined.
            result.error = saveShot(*renderer, s.screenshot);
            if (!result.error.empty()) break;
            result.screenshotTaken = true;
        }
        window->swapBuffers();
        if (quitAsked(world, result)) break;
        if (framePeriod > Clock::duration::zero()) {
            // Deadlines advance by whole periods, so small sleep errors do not add up. At 60 fps a
            // deadline of 100 ms is followed by 116.7 ms; if the frame ends at 160 ms instead, the
            // deadline becomes 143.3 ms and there is no sleep. Lag is thus held to one period, and
            // a long stall is not followed by a burst of uncapped frames.
            nextFrame = std::max(nextFrame + framePeriod, Clock::now() - framePeriod);
            std::this_thread::sleep_until(nextFrame);
        }
    }
    // The world outlives this call but the renderer does not, so the pointer must be taken back
    // before the locals are destroyed.
    render.attachRenderer(nullptr);
    result.realSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

}  // namespace engine
