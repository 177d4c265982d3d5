/*
 * Drives coroutine routines through a World frame by frame and checks when they resume, when they
 * stop and that their memory is freed. Host components start the routines and write journal
 * entries stamped with the frame number, so one list shows how resumes interleave with the frame,
 * step and frame-end hooks. Guard objects inside the routines count destroyed coroutine frames.
 * Time moves only through the dt passed to the world, mostly 1/64 s, which makes the expected
 * frame counts exact.
 */
#include "engine/core/log.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 64.0f;  // s, exact in binary so frame counts are exact

/// Counts its own destruction: proves a routine's frame was freed.
struct Guard {
    // Points at a counter outside the routine, which must outlive it. As a local of the coroutine,
    // the Guard is destroyed both when the body finishes and when a suspended frame is thrown
    // away.
    int* destroyed;
    ~Guard() { ++*destroyed; }
};

/// Owns routines and keeps a journal of what ran.
struct Host : Component {
    // Null turns the journal off, for tests that keep a log of their own.
    std::vector<std::string>* journal = nullptr;
    // Test code to run inside the hooks, so that a routine can be started in the middle of a frame
    // or of a physics step.
    std::function<void(Host&)> frameHook, stepHook;
    RoutineId id;
    void note(const std::string& s) {
        // The stamp is the frame count, which is 0 during the first frame: a first entry reads
        // "frame@0".
        if (journal) journal->push_back(s + "@" + std::to_string(world()->time().frameCount));
    }
    void onFrame() override {
        note("frame");
        if (frameHook) frameHook(*this);
    }
    void onPhysicsStep() override {
        // Without a step hook nothing is noted, so the other journals do not depend on which
        // frames happen to hold a physics step.
        if (!stepHook) return;
        note("step");
        stepHook(*this);
    }
    void onFrameEnd() override { note("end"); }
};

/// Frames run until `done` is set, at most `limit`.
int framesUntil(World& w, const bool& done, int limit = 1000) {
    // The frame in which `done` turns true is counted too, so a wait that ends in the first frame
    // gives 1. Running out of frames gives -1, which matches no expected count.
    for (int i = 1; i <= limit; ++i) {
        w.frame(kDt);
        if (done) return i;
    }
    return -1;
}

// Parameters are copied into the coroutine frame, but `done` is only a pointer, so the flag must
// live until the routine ends.
Routine waitGame(double seconds, bool* done) {
    co_await WaitSeconds{seconds};
    *done = true;
}
Routine waitReal(double seconds, bool* done) {
    co_await WaitRealtime{seconds};
    *done = true;
}

class Routines : public ::testing::Test {
protected:
    // Some tests provoke errors on purpose; this keeps them out of the test output.
    void SetUp() override { Log::setStderr(false); }
    Host* makeHost(const std::string& name = "host") {
        Host* h = w.createObject(name)->addComponent<Host>();
        h->journal = &journal;
        return h;
    }
    // Declared before the world: routines still running when it goes write into these.
    std::vector<std::string> journal;
    // The plain pair counts the routines a test expects to end, the `other` pair those of a second
    // host that must carry on.
    int destroyed = 0, ticks = 0, otherDestroyed = 0, otherTicks = 0;
    World w;
};

struct WaitCase {
    bool realTime;
    float timeScale;
    // Game time gains timeScale/64 s a frame, so at scale 0.5 the wait takes 0.5 / (0.5/64) = 64
    // frames. Real time ignores the scale and takes 32, even at scale 0.
    int expectedFrames;  ///< for 0.5 s at 1/64 s a frame
};

TEST_F(Routines, GameTimeWaitsFollowTheTimeScaleRealTimeWaitsDoNot) {
    const WaitCase cases[] = {
        {false, 1.0f, 32}, {false, 0.5f, 64}, {false, 2.0f, 16},
        {true, 1.0f, 32},  {true, 0.5f, 32},  {true, 0.0f, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.realTime ? "real" : "game") + " time, scale " +
                     std::to_string(c.timeScale));
        // A new world for each case, so that both clocks start from zero.
        World world;
        world.setTimeScale(c.timeScale);
        Host* h = world.createObject("h")->addComponent<Host>();
        bool done = false;
        h->startRoutine(c.realTime ? waitReal(0.5, &done) : waitGame(0.5, &done));
        EXPECT_EQ(framesUntil(world, done), c.expectedFrames);
    }
}

TEST_F(Routines, AWaitStartedMidGameCountsFromItsOwnStart) {
    // Started from a frame hook after some frames: frame 4 has no physics
    // step, frame 10 has one. 0.26 s ends just past a frame boundary, so a
    // wait measured from a stale clock ends a frame early.
    for (uint64_t startFrame : {4u, 10u})
        for (bool realTime : {false, true}) {
            SCOPED_TRACE(std::string(realTime ? "real" : "game") + " time, frame " +
                         std::to_string(startFrame));
            World world;
            Host* h = world.createObject("h")->addComponent<Host>();
            double started = -1, ended = -1;
            h->frameHook = [&](Host& self) {
                // The hook runs in every frame, so this lets exactly one routine start.
                if (world.time().frameCount != startFrame) return;
                started = realTime ? world.time().realtimeSinceStartup : world.time().time;
                // The lambda captures nothing and gets its state as arguments. A coroutine lambda
                // reaches captures through the lambda object, and this temporary is gone by the
                // time the routine resumes.
                self.startRoutine([](World* wp, double* end, bool rt) -> Routine {
                    if (rt)
                        co_await WaitRealtime{0.26};
                    else
                        co_await WaitSeconds{0.26};
                    *end = rt ? wp->time().realtimeSinceStartup : wp->time().time;
                }(&world, &ended, realTime));
            };
            world.runFrames(60, kDt);
            // Both start at -1. Without these checks a routine that never ran would be judged on
            // meaningless differences.
            ASSERT_GE(started, 0.0);
            ASSERT_GE(ended, 0.0);
            // 0.26 s is 16.64 frames, so the wait ends after 17, at 0.265625 s: not before its
            // time and less than one frame late.
            EXPECT_GE(ended - started, 0.26 - 1e-9);
            EXPECT_LT(ended - started, 0.26 + kDt);
        }
}

TEST_F(Routines, TimeScaleZeroNeverEndsAGameTimeWait) {
    Host* h = makeHost();
    bool done = false;
    w.setTimeScale(0.0f);
    h->startRoutine(waitGame(0.1, &done));
    // 600 frames are over 9 s of real time, yet none of it may count towards the 0.1 s wait.
    w.runFrames(600, kDt);
    EXPECT_FALSE(done);
    EXPECT_EQ(w.time().time, 0.0);
    w.setTimeScale(1.0f);
    // The whole wait is still ahead once time moves again, so the frames spent at scale 0 have not
    // shortened it.
    EXPECT_EQ(framesUntil(w, done), 7);  // 0.1 s is past after 7 frames of 1/64 s
}

Routine noteAfterNextFrame(Host* h) {
    co_await NextFrame{};
    h->note("resumed");
}

TEST_F(Routines, NextFrameResumesInTheFollowingFrameAfterTheFrameHooks) {
    Host* h = makeHost();
    // Started inside frame 2's own hook, the routine must not resume until frame 3, and there
    // between "frame@3" and "end@3".
    h->frameHook = [](Host& self) {
        if (self.world()->time().frameCount == 2) self.startRoutine(noteAfterNextFrame(&self));
    };
    w.runFrames(5, kDt);
    std::vector<std::string> expected = {"frame@0", "end@0",   "frame@1", "end@1",
                                         "frame@2", "end@2",   "frame@3", "resumed@3",
                                         "end@3",   "frame@4", "end@4"};
    EXPECT_EQ(journal, expected);
}

// A routine started in a frame hook still catches the end of that same frame. The second await
// must move on to the next frame, or a routine looping on EndOfFrame would never let the frame
// finish.
TEST_F(Routines, EndOfFrameRunsAfterTheFrameEndHooks) {
    Host* h = makeHost();
    h->frameHook = [](Host& self) {
        if (self.world()->time().frameCount != 1) return;
        self.startRoutine([](Host* host) -> Routine {
            co_await EndOfFrame{};
            host->note("eof");
            co_await EndOfFrame{};  // from inside: the next frame's end
            host->note("eof");
        }(&self));
    };
    w.runFrames(3, kDt);
    std::vector<std::string> expected = {"frame@0", "end@0",   "frame@1", "end@1",
                                         "eof@1",   "frame@2", "end@2",   "eof@2"};
    EXPECT_EQ(journal, expected);
}

TEST_F(Routines, NextPhysicsStepResumesInTheNextStepAfterTheStepHooks) {
    Host* h = makeHost();
    double startedAt = -1, resumedAt = -1;
    bool inStep = false;
    h->stepHook = [&](Host& self) {
        // The hook also runs in the second step, where it must not start another routine. Its
        // "step" entry is still noted, just ahead of "resumed".
        if (startedAt >= 0) return;
        startedAt = self.world()->time().fixedTime;
        self.startRoutine([](Host* host, double* at, bool* step) -> Routine {
            co_await NextPhysicsStep{};
            host->note("resumed");
            *at = host->world()->time().fixedTime;
            *step = host->world()->time().inPhysicsStep;
        }(&self, &resumedAt, &inStep));
    };
    w.frame(0.04f);  // two physics steps in one frame
    // One fixed step of 0.02 s lies between start and resume, so the routine did not slip into the
    // step that started it.
    EXPECT_NEAR(resumedAt - startedAt, 0.02, 1e-9);
    EXPECT_TRUE(inStep);
    std::vector<std::string> expected = {"step@0", "step@0", "resumed@0", "frame@0", "end@0"};
    EXPECT_EQ(journal, expected);
}

Routine child(Host* h, int* destroyed) {
    Guard g{destroyed};
    h->note("child-start");
    co_await WaitSeconds{0.05};
    h->note("child-end");
}
Routine parent(Host* h, int* destroyed) {
    Guard g{destroyed};
    h->note("parent-start");
    // The parent stays suspended until the child's body has ended, then goes on in the same frame:
    // "child-end@3", "parent-after-child@3" and the second "child-start@3" follow each other
    // directly.
    co_await child(h, destroyed);
    h->note("parent-after-child");
    co_await child(h, destroyed);
    h->note("parent-end");
}

TEST_F(Routines, AwaitingARoutineRunsItToItsEndFirst) {
    Host* h = makeHost();
    // A routine runs up to its first wait inside startRoutine, so both start entries come before
    // the first "frame@0".
    h->startRoutine(parent(h, &destroyed));
    w.runFrames(8, kDt);
    // 0.05 s of waiting ends in frame 3 (4/64 s); the second child starts
    // there at 0.0625 s and ends in frame 7 (8/64 s ≥ 0.1125 s).
    std::vector<std::string> expected = {"parent-start@0",
                                         "child-start@0",
                                         "frame@0",
                                         "end@0",
                                         "frame@1",
                                         "end@1",
                                         "frame@2",
                                         "end@2",
                                         "frame@3",
                                         "child-end@3",
                                         "parent-after-child@3",
                                         "child-start@3",
                                         "end@3",
                                         "frame@4",
                                         "end@4",
                                         "frame@5",
                                         "end@5",
                                         "frame@6",
                                         "end@6",
                                         "frame@7",
                                         "child-end@7",
                                         "parent-end@7",
                                         "end@7"};
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(destroyed, 3);  // both children and the parent
    EXPECT_EQ(w.scheduler().count(), 0u);
}

TEST_F(Routines, ARoutineCanStopItself) {
    Host* h = makeHost();
    // Only the routine's own log matters here, so the hooks stay silent.
    h->journal = nullptr;
    std::vector<std::string> log;
    // The id is stored only after startRoutine returns, when the body has already reached its
    // first await. That is why the routine reads host->id after that await and not before it.
    h->id = h->startRoutine([](Host* host, int* d, std::vector<std::string>* out) -> Routine {
        Guard g{d};
        out->push_back("a");
        co_await NextFrame{};
        host->stopRoutine(host->id);
        out->push_back("b");  // the rest of this stretch still runs
        co_await NextFrame{};
        out->push_back("never");
    }(h, &destroyed, &log));
    // A routine that is still waiting gets an id that tests true.
    ASSERT_TRUE(h->id);
    w.runFrames(5, kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    // Exactly one destruction: the stop neither leaks the frame nor frees it twice.
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(w.scheduler().running(h->id));
    EXPECT_EQ(w.scheduler().count(), 0u);
}

// The loop has no exit, so its Guard can only fire when something destroys the suspended frame.
Routine forever(Host* /*h*/, int* destroyed, int* ticks) {
    Guard g{destroyed};
    for (;;) {
        co_await NextFrame{};
        ++*ticks;
    }
}
// Adds a second coroutine frame on top of forever's, to show that ending the outer one frees the
// inner one as well.
Routine foreverNested(Host* h, int* destroyed, int* ticks) {
    Guard g{destroyed};
    co_await forever(h, destroyed, ticks);
}

TEST_F(Routines, DestroyingTheOwnerEndsItsRoutinesAndFreesTheirFrames) {
    Host* h = makeHost();
    Host* other = makeHost("other");
    h->startRoutine(forever(h, &destroyed, &ticks));
    h->startRoutine(foreverNested(h, &destroyed, &ticks));
    other->startRoutine(forever(other, &otherDestroyed, &otherTicks));
    w.runFrames(3, kDt);
    // Two routines tick once in each of 3 frames; the nested pair ticks only in its inner part.
    EXPECT_EQ(ticks, 6);
    w.destroy(&h->gameObject());
    w.frame(kDt);             // still runs this frame; gone at its end
    EXPECT_EQ(destroyed, 3);  // the plain one, the nested one and its parent
    // Read after the frame in which the owner went, so later ticks could only come from a routine
    // that outlived it.
    int before = ticks;
    w.runFrames(3, kDt);
    EXPECT_EQ(ticks, before);
    EXPECT_EQ(otherDestroyed, 0);
    // The other host's routine ticks in all 3 + 1 + 3 = 7 frames, untouched by its neighbour's
    // end.
    EXPECT_EQ(otherTicks, 7);
    EXPECT_EQ(w.scheduler().count(), 1u);
}

TEST_F(Routines, DestroyingOnlyTheComponentEndsItsRoutines) {
    Host* h = makeHost();
    h->startRoutine(forever(h, &destroyed, &ticks));
    // The object itself stays, so it is the loss of the component that has to end the routine.
    w.destroy(h);
    w.frame(kDt);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(w.scheduler().count(), 0u);
}

TEST_F(Routines, DeactivatingTheOwnersObjectStopsThemForGood) {
    GameObject* top = w.createObject("top");
    Host* h = w.createObject("h", &top->transform())->addComponent<Host>();
    h->startRoutine(forever(h, &destroyed, &ticks));
    w.runFrames(2, kDt);
    top->setActive(false);  // through the parent
    // Unlike destruction, which waits for the end of the frame, deactivation frees the routine
    // before setActive returns.
    EXPECT_EQ(destroyed, 1);
    top->setActive(true);
    w.runFrames(3, kDt);
    // Still the 2 ticks from before: activating the object again does not revive the routine.
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(w.scheduler().count(), 0u);
}

TEST_F(Routines, AnInactiveObjectCannotStartOne) {
    Host* h = makeHost();
    h->gameObject().setActive(false);
    LogCapture log;
    bool ran = false;
    RoutineId id = h->startRoutine([](bool* r) -> Routine {
        *r = true;
        co_return;
    }(&ran));
    // The coroutine object is built before startRoutine is entered, so `ran` staying false also
    // shows that creating a routine runs none of its body.
    EXPECT_FALSE(id);
    EXPECT_FALSE(ran);
    EXPECT_EQ(log.errors().size(), 1u);
}

TEST_F(Routines, ARoutineStartedFromAnotherMayStopItsStarter) {
    // The inner routine stops every routine of the host, the outer one
    // included, while the outer one is still inside startRoutine.
    Host* h = makeHost();
    h->journal = nullptr;
    std::vector<std::string> log;
    h->startRoutine([](Host* host, std::vector<std::string>* out, int* d) -> Routine {
        Guard g{d};
        host->startRoutine([](Host* in, std::vector<std::string>* o, int* d2) -> Routine {
            Guard g2{d2};
            // Both routines are on the call stack here, so their frames cannot be freed yet: each
            // still has a log entry to write and a Guard to keep. They go once each has reached
            // its next await, and neither resumes.
            in->stopAllRoutines();
            o->push_back("inner");
            co_await NextFrame{};
            o->push_back("inner-never");
        }(host, out, d));
        out->push_back("outer");
        co_await NextFrame{};
        out->push_back("outer-never");
    }(h, &log, &destroyed));
    w.runFrames(3, kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "outer"}));
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(w.scheduler().count(), 0u);
}

// Not a fixture test, because the world has to end inside the test for the counter to be read
// afterwards. The three frames are the plain routine, the nested one and its parent.
TEST(RoutineWorldEnd, TheWorldGoingAwayFreesWaitingRoutines) {
    int destroyed = 0, ticks = 0;
    {
        World w;
        Host* h = w.createObject("h")->addComponent<Host>();
        h->startRoutine(forever(h, &destroyed, &ticks));
        h->startRoutine(foreverNested(h, &destroyed, &ticks));
        w.runFrames(2, kDt);
    }
    EXPECT_EQ(destroyed, 3);
}

TEST_F(Routines, ARoutineThatNeverWaitsEndsAtOnce) {
    Host* h = makeHost();
    RoutineId id = h->startRoutine([](int* d) -> Routine {
        Guard g{d};
        co_return;
    }(&destroyed));
    // An empty id does not have to mean failure: this body ran to its end inside startRoutine and
    // left nothing to stop.
    EXPECT_FALSE(id);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(w.scheduler().count(), 0u);
}

}  // namespace
