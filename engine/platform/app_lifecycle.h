#pragma once
// How the game lives through a phone's app events. A phone sends an app to
// the background at any moment (a call, the home button), may kill it there
// without another word, tells it when memory runs short, and brings it back.
//
//   going to the background: game time stops (time scale 0, the old scale
//     kept), the audio device is paused, everything held is let go, the
//     screen may sleep again, and the progress is written to disk at once, so
//     a kill from here on loses nothing;
//   in the background: the loop draws nothing and swaps nothing (the phone
//     has taken the surface away); prefs written meanwhile are flushed on
//     every turn of the loop;
//   coming back: the time scale and the audio return as they were; the first
//     frame after is a normal one, not the whole time spent away;
//   low memory: progress is flushed and the caches that can be rebuilt (the
//     audio device's uploaded clips no voice holds) are dropped;
//   terminating: progress is flushed and the loop ends.
//
// The GL context and everything in it are kept: SDL keeps the context over
// a pause on phones, and a desktop keeps it anyway.
//
// Everything runs on the frame-loop thread. SDL is told not to block inside
// its event pump while the app is paused, so these events arrive here, in
// the loop, rather than only on the system's thread.
//
// The header is SDL-free (events come in as `const void*`).

#include <cstdint>

namespace engine {

class Window;
class World;

class AppLifecycle {
public:
    explicit AppLifecycle(World& world, Window* window = nullptr);
    AppLifecycle(const AppLifecycle&) = delete;
    AppLifecycle& operator=(const AppLifecycle&) = delete;

    /// Before the window opens: asks SDL to deliver the app events to the loop.
    static void beforeVideoStarts();

    /// One event (a `const SDL_Event*`); true when it was an app event.
    bool handle(const void* sdlEvent);

    // The same, called directly. Each is safe to repeat.
    void enterBackground();
    void enterForeground();
    void lowMemory();
    void terminating();

    /// For each turn of the loop while in the background.
    void backgroundTick();

    bool inBackground() const { return background_; }
    bool quitRequested() const { return quit_; }
    int lowMemoryCount() const { return lowMemoryCount_; }

private:
    World& world_;
    Window* window_ = nullptr;
    float timeScaleBefore_ = 1.0f;
    bool background_ = false;
    bool quit_ = false;
    int lowMemoryCount_ = 0;
};

}  // namespace engine
