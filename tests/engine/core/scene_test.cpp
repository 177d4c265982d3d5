/*
 * Checks how a world switches scenes: at once, at the end of a frame, or over several frames with
 * progress. The fixture supplies a build list and a small builder in place of real scene files,
 * then loads Level1 before each test. Probe components write their lifecycle to a shared journal,
 * so the order of removal and creation can be compared. Other tests cover objects that survive a
 * switch, requests that fail and a load replaced by a later one.
 */
#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 64.0f;  // s

// Kept at file scope so that probes made by the scene builder need no wiring. SetUp empties it and
// zeroes `calls` for each test.
std::vector<std::string> journal;
int calls = 0;

/// Notes its lifecycle, counts scheduled calls.
struct SceneProbe : Component {
    void onCreated() override { journal.push_back(name() + ":created"); }
    void onFrameEnd() override { journal.push_back(name() + ":end"); }
    void onRemoved() override { journal.push_back(name() + ":removed"); }
    // Reached by its registered name through invoke and invokeRepeating, not called directly.
    void Tick() { ++calls; }
};

struct Guard {
    int* destroyed;
    ~Guard() { ++*destroyed; }
};

Routine countFrames(int* ticks, int* destroyed) {
    // The loop never ends, so this fires only when the routine is stopped from outside.
    Guard g{destroyed};
    for (;;) {
        co_await NextFrame{};
        ++*ticks;
    }
}

class Scenes : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderr(false);
        journal.clear();
        calls = 0;
        // The registry is a single instance that outlives each fixture, so the same type and
        // method are registered again for every test.
        ComponentRegistry::instance().add<SceneProbe>("SceneTestProbe");
        ComponentRegistry::instance().addMethod<SceneProbe>("Tick", &SceneProbe::Tick);
        // Positions in this list are the scene indices: Menu is 0, Level1 is 1, Level2 is 2 and
        // Broken is 3.
        w.scenes().setBuildList({"Menu", "Level1", "Level2", "Broken"});
        // Each scene is two objects named after it, each with a probe.
        w.scenes().setBuilder([](World& world, const std::string& scene, std::string& error) {
            // Broken is listed but cannot be built, which separates a failing build from an
            // unknown scene.
            if (scene == "Broken") {
                error = "its file is missing";
                return false;
            }
            for (const char* part : {"_A", "_B"})
                world.createObject(scene + part)->addComponent<SceneProbe>();
            return true;
        });
        ASSERT_TRUE(w.scenes().loadNow(1));
        // Drops the "created" entries of this first load, so a test sees only what it causes
        // itself.
        journal.clear();
    }
    bool has(const std::string& name) const { return w.find(name) != nullptr; }
    long position(const std::string& entry) const {
        auto it = std::find(journal.begin(), journal.end(), entry);
        // -1 means the entry was never written.
        return it == journal.end() ? -1 : it - journal.begin();
    }
    int keeperTicks = 0, keeperDestroyed = 0, doomedTicks = 0, doomedDestroyed = 0;
    World w;  // after the counters: the keeper's routine ends with the world
};

TEST_F(Scenes, LoadNowReplacesTheScene) {
    EXPECT_EQ(w.scenes().activeIndex(), 1);
    EXPECT_EQ(w.scenes().activeName(), "Level1");
    ASSERT_TRUE(w.scenes().loadNow("Level2"));
    EXPECT_EQ(w.scenes().activeIndex(), 2);
    EXPECT_FALSE(has("Level1_A"));
    EXPECT_TRUE(has("Level2_A"));
    // No frame has run, so exactly two objects means loadNow removed the old pair itself instead
    // of leaving it for a frame's end.
    EXPECT_EQ(w.objects().size(), 2u);
    EXPECT_EQ(w.scenes().indexOf("Level2"), 2);
    EXPECT_EQ(w.scenes().indexOf("Nope"), -1);
}

TEST_F(Scenes, ALoadRequestedInAFrameTakesEffectAtItsEnd) {
    w.frame(kDt);
    // Clears away the end entries of the frame just run, so "Level1_B:end" below can only come
    // from the frame that performs the load.
    journal.clear();
    w.scenes().load(2);
    // Nothing changes until the frame runs.
    EXPECT_TRUE(has("Level1_A"));
    EXPECT_EQ(w.scenes().activeIndex(), 1);
    w.frame(kDt);
    EXPECT_EQ(w.scenes().activeIndex(), 2);
    EXPECT_FALSE(has("Level1_A"));
    EXPECT_TRUE(has("Level2_B"));
    // The old scene ran its whole last frame, then went, then the new one came.
    ASSERT_GE(position("Level1_B:end"), 0);
    // With the first entry known to exist, this order also proves that "Level1_A:removed" was
    // written, since a missing entry would be at -1.
    EXPECT_LT(position("Level1_B:end"), position("Level1_A:removed"));
    EXPECT_LT(position("Level1_A:removed"), position("Level2_A:created"));
    EXPECT_LT(position("Level1_B:removed"), position("Level2_A:created"));
}

TEST_F(Scenes, AsyncLoadReportsProgressOverFramesThenSwitches) {
    auto load = w.scenes().loadAsync("Level2");
    ASSERT_TRUE(load);
    std::vector<float> seen;
    int frames = 0;
    // The cap turns a load that never finishes into a failed check instead of a hang.
    while (!load->done && frames < 100) {
        EXPECT_TRUE(has("Level1_A")) << "the old scene stays until the load is done";
        w.frame(kDt);
        ++frames;
        seen.push_back(load->progress);
    }
    ASSERT_TRUE(load->done);
    EXPECT_FALSE(load->failed);
    EXPECT_EQ(load->progress, 1.0f);
    EXPECT_TRUE(has("Level2_A"));
    EXPECT_FALSE(has("Level1_A"));
    // At least two frames of progress short of 1, rising, before the switch.
    ASSERT_GE(seen.size(), 3u);
    // Stops one short of the end, because the last value is the 1 reported with the switch.
    for (size_t i = 0; i + 1 < seen.size(); ++i) {
        EXPECT_LT(seen[i], 1.0f);
        EXPECT_GT(seen[i], 0.0f);
        EXPECT_GE(seen[i + 1], seen[i]);
    }
}

TEST_F(Scenes, SurvivorsKeepTheirRoutinesAndCallsTheRestGoes) {
    GameObject* keeper = w.createObject("Keeper");
    GameObject* keeperChild = w.createObject("KeeperChild", &keeper->transform());
    auto* keeperProbe = keeper->addComponent<SceneProbe>();
    keeperChild->setSurvivesSceneLoad(true);  // marks the whole tree
    keeperProbe->startRoutine(countFrames(&keeperTicks, &keeperDestroyed));
    // The period equals one frame, so the keeper's calls add exactly one to `calls` per frame.
    keeperProbe->invokeRepeating("Tick", 0.0f, kDt);

    auto* doomed = w.find("Level1_A")->getComponent<SceneProbe>();
    doomed->startRoutine(countFrames(&doomedTicks, &doomedDestroyed));
    // Calls far enough ahead that the old scene never sees them.
    doomed->invoke("Tick", 0.5f);
    w.find("Level1_B")->getComponent<SceneProbe>()->invokeRepeating("Tick", 0.5f, 0.1f);

    // Three frames plus the one that loads come to 4/64 = 0.0625 s, far short of the 0.5 s at
    // which the old scene's calls fall due.
    w.runFrames(3, kDt);
    w.scenes().load("Level2");
    w.frame(kDt);
    EXPECT_EQ(w.scenes().activeName(), "Level2");
    EXPECT_TRUE(has("Keeper"));
    EXPECT_TRUE(has("Keeper/KeeperChild"));
    EXPECT_TRUE(journal.end() != std::find(journal.begin(), journal.end(), "Level1_A:removed"));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Keeper:removed"), 0);
    EXPECT_EQ(doomedDestroyed, 1);
    EXPECT_EQ(keeperDestroyed, 0);

    // Counted from here on, so the checks below do not depend on how many ticks came before the
    // switch.
    int ticksAtSwitch = keeperTicks, callsAtSwitch = calls;
    // 60 frames are 0.9375 s, which carries the clock past 0.5 s. A call left over from the old
    // scene would push `calls` above one per frame.
    w.runFrames(60, kDt);  // well past the old scene's due calls
    EXPECT_EQ(keeperTicks, ticksAtSwitch + 60);
    EXPECT_EQ(calls, callsAtSwitch + 60);  // only the keeper's, once a frame
    EXPECT_EQ(w.scheduler().count(), 1u);
    EXPECT_TRUE(keeperProbe->isInvoking("Tick"));
}

TEST_F(Scenes, UnknownScenesLogAnErrorAndKeepTheCurrentOne) {
    LogCapture log;
    w.scenes().load(99);
    w.scenes().load(-1);
    w.scenes().load("Nowhere");
    auto async = w.scenes().loadAsync(42);
    auto asyncByName = w.scenes().loadAsync("Nowhere");
    w.runFrames(10, kDt);
    // One error for each of the five requests above, including the asynchronous ones.
    EXPECT_EQ(log.errors().size(), 5u);
    EXPECT_TRUE(log.contains("99"));
    EXPECT_TRUE(log.contains("Nowhere"));
    // A refused request still returns a handle, already marked as failed, so code that polls it
    // comes to an end.
    EXPECT_TRUE(async->done && async->failed);
    EXPECT_TRUE(asyncByName->done && asyncByName->failed);
    EXPECT_EQ(w.scenes().activeIndex(), 1);
    EXPECT_TRUE(has("Level1_A"));
    EXPECT_TRUE(has("Level1_B"));
    EXPECT_TRUE(journal.end() == std::find(journal.begin(), journal.end(), "Level1_A:removed"));
    std::string why;
    // The list holds four scenes, so 7 is out of range. loadNow hands the reason back through its
    // second argument, and the current scene stays.
    EXPECT_FALSE(w.scenes().loadNow(7, &why));
    EXPECT_NE(why.find("7"), std::string::npos);
    EXPECT_TRUE(has("Level1_A"));
}

TEST_F(Scenes, ASceneThatFailsToBuildIsReported) {
    LogCapture log;
    // The name is in the list, so the request is accepted and fails only when the builder runs.
    // The builder's own error text must then reach the log.
    auto load = w.scenes().loadAsync("Broken");
    w.runFrames(10, kDt);
    EXPECT_TRUE(load->done);
    EXPECT_TRUE(load->failed);
    EXPECT_TRUE(log.contains("its file is missing"));
}

TEST_F(Scenes, ASupersededAsyncLoadIsReportedAsNotDone) {
    // A caller waiting on the first load must not wait for ever.
    auto first = w.scenes().loadAsync("Menu");
    // One frame puts the first load under way without finishing it, as an asynchronous load takes
    // at least three.
    w.frame(kDt);
    auto second = w.scenes().loadAsync("Level2");
    w.runFrames(10, kDt);
    // Done and failed together tell the waiting caller that its scene will not come, while the
    // later request completes as usual.
    EXPECT_TRUE(first->done);
    EXPECT_TRUE(first->failed);
    EXPECT_TRUE(second->done);
    EXPECT_FALSE(second->failed);
    EXPECT_EQ(w.scenes().activeName(), "Level2");
}

}  // namespace

namespace {

TEST(SceneAvailability, AProbeSaysWhichListedScenesCanBeBuilt) {
    World w;
    w.scenes().setBuildList({"Menu", "Level1", "Level2"});
    EXPECT_TRUE(w.scenes().available(2)) << "without a probe every listed scene counts";
    EXPECT_FALSE(w.scenes().available(3));
    EXPECT_FALSE(w.scenes().available(-1));
    // The probe can rule out a listed scene, here by name, and leaves the others available. No
    // builder is set, so asking does not need one.
    w.scenes().setProbe([](int, const std::string& name) { return name != "Level2"; });
    EXPECT_TRUE(w.scenes().available(1));
    EXPECT_FALSE(w.scenes().available(2));
}

}  // namespace
