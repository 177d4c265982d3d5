/*
 * Drives AppLifecycle with SDL's app events and checks what they do to game time, sound, input and
 * saved preferences. The tests of running state use the fixture's World, push events through
 * deliver() and read the result back, running a frame where the effect shows only then. The saving
 * tests put a PrefsStore on a file, install it through Prefs::setStore and read the file again
 * through a second store. The installed store is a pointer to a local object, so it has to be
 * cleared before that object goes.
 */
#include "engine/platform/app_lifecycle.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_world.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/prefs_store.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "../core/prefs_test_files.h"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// The app's events go through SDL's own queue, as a phone delivers them;
// only the event part of SDL is started, so no display is needed.
class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderr(false);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        // Events left in the queue would be polled by deliver() too and upset the counts it
        // returns.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        // GoogleTest runs this even after a failed ASSERT in the body, so a store pointer does not
        // carry over into the next test.
        Prefs::setStore(nullptr);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        Log::setStderr(true);
    }

    // Pushes the events and pumps the queue into the lifecycle, as the loop does.
    static int deliver(AppLifecycle& app, std::initializer_list<Uint32> types) {
        // All the events are queued before the first is polled, so one drain handles them in list
        // order. The result counts just those for which handle() returned true.
        for (Uint32 type : types) {
            SDL_Event e{};
            e.type = type;
            EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        }
        int handled = 0;
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (app.handle(&e)) ++handled;
        return handled;
    }

    static std::shared_ptr<const AudioClip> tone() {
        return AudioClip::fromSamples("tone", 8000, std::vector<float>(8000 * 4, 0.1f));
    }

    prefs_test::TempDir dir;
    // Each test gets a new fixture and so a new World; time scale and input state start afresh.
    World world;
};

TEST_F(Lifecycle, BackgroundStopsTimeAndSoundAndForegroundBringsThemBack) {
    // A scale other than 1 tells restoring the old value from merely resetting to the default.
    world.setTimeScale(0.75f);
    AudioSystem& audio = AudioWorld::of(world).system();
    const SourceId engineSound = audio.createSource();
    audio.setClip(engineSound, tone());
    audio.setLoop(engineSound, true);
    audio.play(engineSound);
    world.frame(kDt);
    AppLifecycle app(world);

    // The second event arrives with the scale already at 0. If it saved that as the scale to
    // restore, the return would give 0 instead of 0.75.
    EXPECT_EQ(deliver(app, {SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND}), 2);
    ASSERT_TRUE(app.inBackground());
    EXPECT_EQ(world.time().timeScale, 0.0f);
    EXPECT_TRUE(audio.paused());
    const double gameTime = world.time().time;
    const float soundTime = audio.time(engineSound);
    for (int i = 0; i < 30; ++i) world.frame(kDt);
    EXPECT_EQ(world.time().time, gameTime) << "game time moved in the background";
    EXPECT_EQ(audio.time(engineSound), soundTime) << "the sound played on in the background";
    EXPECT_TRUE(audio.isPlaying(engineSound)) << "a paused sound must resume, not end";

    EXPECT_EQ(deliver(app, {SDL_APP_WILLENTERFOREGROUND, SDL_APP_DIDENTERFOREGROUND}), 2);
    EXPECT_FALSE(app.inBackground());
    EXPECT_EQ(world.time().timeScale, 0.75f);
    EXPECT_FALSE(audio.paused());
    world.frame(kDt);
    EXPECT_GT(world.time().time, gameTime);
    EXPECT_GT(audio.time(engineSound), soundTime);
}

TEST_F(Lifecycle, APauseTheGameSetWhileAwayStands) {
    AppLifecycle app(world);
    deliver(app, {SDL_APP_WILLENTERBACKGROUND});
    deliver(app, {SDL_APP_WILLENTERBACKGROUND});  // repeated: the first scale is kept
    // A scale of 0 equals the lifecycle's own pause, so the return still brings back the 1 from
    // before going away.
    world.setTimeScale(0.0f);
    deliver(app, {SDL_APP_DIDENTERFOREGROUND});
    EXPECT_EQ(world.time().timeScale, 1.0f);

    deliver(app, {SDL_APP_DIDENTERBACKGROUND});
    // 0.5 differs from the pause's 0, so the return keeps it and does not put back the earlier 1.
    world.setTimeScale(0.5f);  // the game's own choice while away
    deliver(app, {SDL_APP_DIDENTERFOREGROUND});
    EXPECT_EQ(world.time().timeScale, 0.5f);
}

TEST_F(Lifecycle, GoingAwayLetsGoOfFingersAndKeys) {
    Input& input = Input::of(world);
    input.touchEvent(1, TouchPhase::Began, {100, 100});
    input.touchEvent(2, TouchPhase::Began, {1700, 100});
    input.keyEvent(Key::W, true);
    world.frame(kDt);
    ASSERT_EQ(input.touchCount(), 2);
    AppLifecycle app(world);
    deliver(app, {SDL_APP_WILLENTERBACKGROUND});
    // Letting go takes two frames: in this one both touches are still listed, as Cancelled, so
    // game code can see them end; after the next the list is empty.
    world.frame(kDt);
    ASSERT_EQ(input.touchCount(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(input.getTouch(i).phase, TouchPhase::Cancelled);
    EXPECT_FALSE(input.getKey(Key::W));
    world.frame(kDt);
    EXPECT_EQ(input.touchCount(), 0);
}

// Each event that may be the last the app hears writes the progress to disk.
TEST_F(Lifecycle, EveryLastChanceEventSavesTheProgress) {
    // Each event has its own file, store and lifecycle, so a save made by one cannot make another
    // pass.
    for (Uint32 type : {SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND, SDL_APP_LOWMEMORY,
                        SDL_APP_TERMINATING}) {
        const auto file = dir / ("prefs" + std::to_string(type) + ".json");
        PrefsStore store(file);
        Prefs::setStore(&store);
        World w;
        AppLifecycle app(w);
        Prefs::SetInt("Total_Coin", 321);
        // No frame runs after SetInt, so the flush at a frame's end cannot do the saving in the
        // event's place.
        deliver(app, {type});
        EXPECT_FALSE(store.dirty()) << "event " << type;
        PrefsStore reread(file);
        EXPECT_EQ(reread.GetInt("Total_Coin"), 321) << "event " << type;
        Prefs::setStore(nullptr);
    }
}

TEST_F(Lifecycle, LowMemoryIsCountedAndTerminatingEndsTheLoop) {
    AppLifecycle app(world);
    deliver(app, {SDL_APP_LOWMEMORY, SDL_APP_LOWMEMORY});
    EXPECT_EQ(app.lowMemoryCount(), 2);
    EXPECT_FALSE(app.quitRequested());
    deliver(app, {SDL_APP_TERMINATING});
    EXPECT_TRUE(app.quitRequested());
}

TEST_F(Lifecycle, OtherEventsAreNotTheLifecyclesBusiness) {
    AppLifecycle app(world);
    EXPECT_EQ(deliver(app, {SDL_KEYDOWN, SDL_FINGERDOWN, SDL_QUIT}), 0);
    EXPECT_FALSE(app.inBackground());
    EXPECT_EQ(world.time().timeScale, 1.0f);
}

// The phone kills an app in the background without a word: a child process
// plays the game, goes to the background, earns a reward there (an advert's
// callback), and is killed; the parent reads what is on disk.
TEST_F(Lifecycle, KilledInTheBackgroundLosesNoProgress) {
    struct Case {
        const char* name;
        bool rewardInBackground;
    };
    for (Case c : {Case{"killed right after going away", false},
                   Case{"killed after a reward while away", true}}) {
        const auto file = dir / "prefs.json";
        // Without this the second case would start from the first one's file, and old values could
        // pass for saved ones.
        std::filesystem::remove(file);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PrefsStore store(file);
            Prefs::setStore(&store);
            World w;
            AppLifecycle app(w);
            Prefs::SetInt("Total_Coin", 500);
            Prefs::SetInt("Level_Done_1", 1);
            w.frame(kDt);  // the frame's end flushes too; what follows is not flushed by it
            Prefs::SetInt("Total_Coin", 650);
            SDL_Event e{};
            e.type = SDL_APP_WILLENTERBACKGROUND;
            // Called directly, not through deliver(): a check that failed in the child would be
            // recorded in a process about to die.
            app.handle(&e);
            if (c.rewardInBackground) {
                Prefs::SetInt("Total_Coin", 700);
                // No frame runs while away, so this call has to write the 700; without a reward
                // the file keeps the 650 saved by the event.
                app.backgroundTick();
            }
            ::raise(SIGKILL);
            ::_exit(3);  // never reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // SIGKILL cannot be caught, so no destructor gets to flush the store. Another signal or
        // the exit code 3 would mean the child did not die as planned.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << c.name;
        PrefsStore after(file);
        EXPECT_EQ(after.GetInt("Total_Coin"), c.rewardInBackground ? 700 : 650) << c.name;
        EXPECT_EQ(after.GetInt("Level_Done_1"), 1) << c.name;
    }
}

}  // namespace
