/*
 * Checks when a World calls its components' hooks, and when objects, references and scheduled
 * calls come and go. Recorder components write their tag and the hook's name to one shared
 * journal; a test drives the world with w.frame and compares the journal with the lines it
 * expects, in order, so an extra, missing or misplaced call fails. The journal is cleared before
 * each fixture test, and again inside a test where setup lines would get in the way. The last two
 * tests turn to systems added in the middle of a step and to a transform replaced inside a batch.
 */
#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Lives outside the recorders, so a line from onRemoved can still be read once its component is
// gone.
std::vector<std::string> journal;

struct Recorder : Component {
    std::string tag;
    void onCreated() override { journal.push_back(tag + ":created"); }
    void onFirstFrame() override { journal.push_back(tag + ":first"); }
    void onPhysicsStep() override { journal.push_back(tag + ":step"); }
    void onFrame() override { journal.push_back(tag + ":frame"); }
    void onFrameEnd() override { journal.push_back(tag + ":end"); }
    void onRemoved() override { journal.push_back(tag + ":removed"); }
};

Recorder* addRecorder(World& w, const std::string& tag) {
    GameObject* o = w.createObject(tag);
    // Fields are set before creation hooks run when added inside a batch.
    w.beginBatch();
    auto* r = o->addComponent<Recorder>();
    r->tag = tag;
    // The held-back onCreated runs here and writes "a:created". Run inside addComponent it would
    // write ":created", as tag is still empty there.
    w.endBatch();
    return r;
}

// A transform of a special kind, as a UI rect is.
struct WideTransform : Transform {};

class WorldLifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        Log::setStderr(false);
    }
};

TEST_F(WorldLifecycle, HooksRunInFrameOrder) {
    World w;
    addRecorder(w, "a");
    ASSERT_EQ(journal, (std::vector<std::string>{"a:created"}));
    journal.clear();
    // 0.04 s of frame time: two physics steps before the frame hooks.
    w.frame(0.04f);
    // onFirstFrame comes ahead of the steps, so what a component sets up there is ready for its
    // first onPhysicsStep.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"a:first", "a:step", "a:step", "a:frame", "a:end"}));
}

TEST_F(WorldLifecycle, HookOrderFollowsCreationOrder) {
    World w;
    addRecorder(w, "a");
    addRecorder(w, "b");
    journal.clear();
    w.frame(0.02f);
    // The walk goes phase by phase, not component by component: both first-frame hooks are done
    // before a step begins, so b is set up by the time a steps.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:first", "b:first", "a:step", "b:step",
                                                 "a:frame", "b:frame", "a:end", "b:end"}));
}

TEST_F(WorldLifecycle, DestroyedObjectIsGoneNextFrameAndGetsNoHookAfterRemoval) {
    World w;
    Recorder* a = addRecorder(w, "a");
    Ref<Recorder> ref(a);
    w.frame(0.02f);
    journal.clear();
    w.destroy(&a->gameObject());
    EXPECT_TRUE(ref);  // still there until the frame ends
    // 0.02 s is enough for a physics step, yet the journal gets neither a step nor a frame line: a
    // component waiting for removal is already left out of the hooks.
    w.frame(0.02f);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:removed"}));
    EXPECT_FALSE(ref);
    EXPECT_EQ(w.find("a"), nullptr);
    journal.clear();
    w.frame(0.02f);
    EXPECT_TRUE(journal.empty());
}

TEST_F(WorldLifecycle, InactiveObjectsAndDisabledComponentsGetNoHooks) {
    World w;
    Recorder* a = addRecorder(w, "a");
    Recorder* b = addRecorder(w, "b");
    w.frame(0.02f);
    a->gameObject().setActive(false);
    b->setEnabled(false);
    journal.clear();
    w.frame(0.02f);
    EXPECT_TRUE(journal.empty());
    a->gameObject().setActive(true);
    // A frame of 0 s has no step due. "a:first" is missing too, because switching an object back
    // on does not count as a new start.
    w.frame(0.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:frame", "a:end"}));
}

TEST_F(WorldLifecycle, CreationWaitsForFirstActivation) {
    World w;
    GameObject* o = w.createObject("late");
    o->setActive(false);
    auto* r = o->addComponent<Recorder>();
    r->tag = "late";
    EXPECT_TRUE(journal.empty());
    // No batch is needed for the tag here: the inactive object holds onCreated back until this
    // call, long after tag was set.
    o->setActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"late:created"}));
}

TEST_F(WorldLifecycle, TimeScaleZeroStopsGameTimeAndStepsButNotFrames) {
    World w;
    addRecorder(w, "a");
    w.setTimeScale(0.0f);
    journal.clear();
    w.frame(0.1f);
    EXPECT_EQ(w.time().time, 0.0);
    // Game time moves by 0.1 × 0 = 0, so no step falls due, but the first-frame and frame hooks
    // still run. The real-time clock ignores the scale and moves by the full 0.1 s.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:first", "a:frame", "a:end"}));
    EXPECT_NEAR(w.time().realtimeSinceStartup, 0.1, 1e-6);
}

TEST_F(WorldLifecycle, PhysicsStepsAreFixedAndCappedPerFrame) {
    World w;
    addRecorder(w, "a");
    journal.clear();
    w.frame(1.0f);  // a long hitch
    int steps = static_cast<int>(std::count(journal.begin(), journal.end(), "a:step"));
    EXPECT_EQ(steps, Time::kMaxStepsPerFrame);
    // fixedTime moves 0.02 s for each step that ran, not by the length of the hitch.
    EXPECT_NEAR(w.time().fixedTime, Time::kMaxStepsPerFrame * 0.02, 1e-6);
}

TEST_F(WorldLifecycle, ChildGoesWithParentAndRefsReadAbsent) {
    World w;
    GameObject* parent = w.createObject("p");
    GameObject* child = w.createObject("c", &parent->transform());
    Ref<GameObject> childRef(child);
    EXPECT_EQ(w.find("p/c"), child);
    w.destroy(parent);
    // A frame of no length is enough to carry out the destroy. Only the parent was named, but its
    // child must go as well.
    w.frame(0.0f);
    EXPECT_FALSE(childRef);
    EXPECT_TRUE(w.objects().empty());
}

struct Counter : Component {
    int calls = 0;
    void Tick() { ++calls; }
};

TEST_F(WorldLifecycle, ScheduledCallsRunOnceOrRepeatingByName) {
    ComponentRegistry::instance().add<Counter>("Counter");
    ComponentRegistry::instance().addMethod<Counter>("Tick", &Counter::Tick);
    World w;
    auto* once = w.createObject("once")->addComponent<Counter>();
    auto* rep = w.createObject("rep")->addComponent<Counter>();
    once->invoke("Tick", 0.1f);
    rep->invokeRepeating("Tick", 0.1f, 0.1f);
    for (int i = 0; i < 30; ++i) w.frame(0.02f);  // 0.6 s
    EXPECT_EQ(once->calls, 1);
    // Due at 0.1, 0.2 and so on to 0.6 s: six calls, the last one right at the end of the run. The
    // 10 frames after cancelInvoke cover 0.2 s, room for two more calls if the cancel failed.
    EXPECT_EQ(rep->calls, 6);
    EXPECT_TRUE(rep->isInvoking("Tick"));
    rep->cancelInvoke("Tick");
    w.runFrames(10, 0.02f);
    EXPECT_EQ(rep->calls, 6);
}

TEST_F(WorldLifecycle, InvokingAnUnknownMethodLogsAnError) {
    World w;
    LogCapture log;
    auto* c = w.createObject("x")->addComponent<Counter>();
    // The error has to come from invoke itself, since no frame runs before the check.
    c->invoke("Nope", 0.0f);
    EXPECT_EQ(log.errors().size(), 1u);
}

}  // namespace

namespace {

struct Late : engine::WorldSystem {
    int steps = 0;
    void physicsStep(engine::World&, float) override { ++steps; }
};

// Adds many systems from inside a physics step, as a contact that plays the
// world's first sound does; the walk over the systems must survive it.
struct Adder : engine::WorldSystem {
    int added = 0;
    void physicsStep(engine::World& w, float) override {
        // Adds on the first step only; the 0.04 s frame runs two. The local structs give addSystem
        // four different types to take in during one walk.
        if (added++ == 0) {
            struct S1 : Late {};
            struct S2 : Late {};
            struct S3 : Late {};
            w.addSystem<S1>();
            w.addSystem<S2>();
            w.addSystem<S3>();
            w.addSystem<Late>();
        }
    }
};

TEST(WorldSystems, ASystemAddedDuringAStepJoinsSafely) {
    engine::World w;
    w.addSystem<Adder>();
    w.frame(0.04f);
    ASSERT_NE(w.system<Late>(), nullptr);
    // Late is sure to be there for the second step. Whether it also runs in the step that added it
    // is left open, hence at least 1 and not an exact count.
    EXPECT_GE(w.system<Late>()->steps, 1);
}

}  // namespace

TEST_F(WorldLifecycle, AnObjectSwitchedOnInABatchMayTakeASpecialTransform) {
    World w;
    // As the loader builds a UI element under a panel it switches on: the
    // activation queues what the object holds (its plain transform too), then
    // a rect transform replaces the plain one, which is freed.
    w.beginBatch();
    GameObject* o = w.createObject("Panel");
    o->setActive(false);
    o->setActive(true);
    o->addComponent<Recorder>()->tag = "p";
    auto* wide = o->addComponent<WideTransform>();
    w.endBatch();
    EXPECT_EQ(&o->transform(), wide);
    // A single line shows that swapping the transform neither lost the recorder's creation hook
    // nor ran it twice.
    EXPECT_EQ(journal, (std::vector<std::string>{"p:created"}));
    journal.clear();
    w.frame(0.02f);
    EXPECT_EQ(journal, (std::vector<std::string>{"p:first", "p:step", "p:frame", "p:end"}));
}
