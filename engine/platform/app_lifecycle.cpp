/*
 * Turns SDL's app events into pausing, saving and resuming the game. handle() maps each event to a
 * method that can also be called directly. The background_ flag lets only the first call of a trip
 * away pause the game, so a repeat cannot replace the kept time scale with the pause's own zero.
 * Prefs are flushed on every path except the return to the foreground.
 */
#include "engine/platform/app_lifecycle.h"

#include "engine/audio/audio_system.h"
#include "engine/audio/audio_world.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/window.h"

#include <SDL.h>

namespace engine {

AppLifecycle::AppLifecycle(World& world, Window* window) : world_(world), window_(window) {}

void AppLifecycle::beforeVideoStarts() {
    // Keep the loop running while paused, so the app events reach it at once;
    // SDL reads this when its video starts.
    SDL_SetHint(SDL_HINT_ANDROID_BLOCK_ON_PAUSE, "0");
}

bool AppLifecycle::handle(const void* sdlEvent) {
    switch (static_cast<const SDL_Event*>(sdlEvent)->type) {
        case SDL_APP_WILLENTERBACKGROUND:
        // The first of the two events pauses; the second finds the flag set and only flushes
        // again.
        case SDL_APP_DIDENTERBACKGROUND:
            enterBackground();
            return true;
        case SDL_APP_WILLENTERFOREGROUND:
            return true;  // the surface is not back yet
        case SDL_APP_DIDENTERFOREGROUND:
            enterForeground();
            return true;
        case SDL_APP_LOWMEMORY:
            lowMemory();
            return true;
        case SDL_APP_TERMINATING:
            terminating();
            return true;
        default:
            return false;
    }
}

void AppLifecycle::enterBackground() {
    if (background_) {
        Prefs::flushIfDirty();
        return;
    }
    background_ = true;
    // Read before the scale is zeroed. A game already at 0 keeps 0 and comes back still paused.
    timeScaleBefore_ = world_.time().timeScale;
    world_.setTimeScale(0.0f);
    AudioWorld::of(world_).system().setPaused(true);
    Input::of(world_).releaseAll();
    if (window_) window_->setKeepScreenOn(false);
    const bool saved = Prefs::flushIfDirty();
    Log::info("[App] In the background: game paused{0}",
              saved ? ", progress saved" : "; progress could not be saved");
}

void AppLifecycle::enterForeground() {
    // Without a matching pause, the kept scale would be stale.
    if (!background_) return;
    background_ = false;
    // A scale the game set while away (its own pause screen) stands.
    if (world_.time().timeScale == 0.0f) world_.setTimeScale(timeScaleBefore_);
    AudioWorld::of(world_).system().setPaused(false);
    if (window_) window_->setKeepScreenOn(true);
    Log::info("[App] Back in the foreground");
}

void AppLifecycle::lowMemory() {
    ++lowMemoryCount_;
    Prefs::flushIfDirty();
    const int freed = AudioWorld::of(world_).system().trimCaches();
    Log::info("[App] Low memory: {0} cached clips dropped", freed);
}

void AppLifecycle::terminating() {
    // Only raises a flag; the loop has to ask quitRequested() and end itself.
    quit_ = true;
    Prefs::flushIfDirty();
    Log::info("[App] Terminating: progress saved");
}

void AppLifecycle::backgroundTick() {
    Prefs::flushIfDirty();
}

}  // namespace engine
