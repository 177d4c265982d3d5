#pragma once
// Runs a world until the run ends: windowed from real time, or headless at
// a fixed frame time. The world does the fixed physics stepping inside each
// frame; the loop only decides how long a frame was.
//
// Windowed, a frame is: pump the window's events (quit, resize), measure the
// real time since the last frame, World::frame(dt) (which draws through the
// RenderWorld), take the screenshot if this is its frame, swap, and sleep
// off what is left of the frame-rate cap.
// Headless, no window opens; the screenshot frame alone is drawn through an
// offscreen context, so screenshots work without a display.

#include "engine/platform/window.h"
#include "engine/render/device_quality.h"
#include "engine/render/render_totals.h"

#include <functional>
#include <string>

namespace engine {

class World;

/// What the running game may change between frames: its frame-rate cap,
/// quality level and screen sleep, as chosen in its settings menu.
struct LoopControls {
    int maxFps = 60;        ///< frame-rate cap; 0 for none
    int qualityIndex = -1;  ///< -1: leave the renderer's level
    bool keepScreenOn = true;
};

struct GameLoopSettings {
    bool headless = false;
    float frameDt = 1.0f / 60.0f;  ///< s, headless frame time
    int frames = -1;               ///< frames to run; -1 until quit (windowed) or 600 (headless)
    double seconds = -1;           ///< s of real time (windowed) or game time (headless); -1: unset
    std::string screenshot;        ///< PNG path; empty for none
    int screenshotFrame = -1;      ///< 0-based frame to capture
    int maxFps = 60;               ///< frame-rate cap; 0 for none
    int qualityIndex = -1;         ///< -1: the default level
    int headlessWidth = 1920;      ///< px, the headless screenshot's size
    int headlessHeight = 1080;
    bool gles = false;  ///< draw through OpenGL ES 3.0, as on phones (headless too)
    WindowSettings window;
    /// Asked before every windowed frame when set; what changed is applied
    /// (the cap from the next frame on). Unset, maxFps and qualityIndex hold.
    /// Headless, its quality is the screenshot's.
    std::function<LoopControls()> controls;
    /// Called once before the first frame with what the device is, so the
    /// game can start at a quality it carries. Windowed, from the context
    /// drawn in; headless, which opens none before its screenshot, a GLES
    /// run counts as one without tile multisampling.
    std::function<void(const DeviceTraits&)> deviceReady;
};

struct GameLoopResult {
    int frames = 0;
    double realSeconds = 0;
    bool screenshotTaken = false;
    bool quit = false;  ///< the game asked to end
    /// Of the frames that drew: draw calls, triangles and the CPU time of
    /// World::frame (simulation, culling and submitting; no swap, no sleep).
    RenderTotals render;
    DeviceTraits device;  ///< as told to `deviceReady`
    std::string error;    ///< empty on a normal end
};

class GameLoop {
public:
    static GameLoopResult run(World& world, const GameLoopSettings& settings);

private:
    static GameLoopResult runHeadless(World& world, const GameLoopSettings& settings);
    static GameLoopResult runWindowed(World& world, const GameLoopSettings& settings);
};

}  // namespace engine
