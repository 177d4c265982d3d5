/*
 * Checks the guard that freezes the game behind a panel while there is no network. Each test sets
 * the simulated network state, loads a scene holding the guard and its panel, and then reads the
 * time scale, the panel and the number of scene builds. The build count tells a resume in place
 * from one that reloads the scene.
 */
#include "game/flow/check_internet.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/platform_services.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A one-scene game whose scene is the guard and its panel.
class Offline : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderr(false);
        w.scenes().setBuildList({"Menu"});
        // Runs again on every reload and points panel and guard at the new objects, so the tests
        // must go through these fields and not keep their own copies.
        w.scenes().setBuilder([this](World& world, const std::string&, std::string&) {
            ++builds;
            panel = world.createObject("Panel");
            panel->setActive(false);
            guard = world.createObject("Internet")->addComponent<Check_Internet>();
            guard->Internet_connection_Panel = panel;
            return true;
        });
    }
    void TearDown() override { w.setTimeScale(1); }
    void start(bool offline) {
        // The network state is set before the scene loads, so the guard's first check already sees
        // it.
        services.setOffline(offline);
        ASSERT_TRUE(w.scenes().loadNow(0));
        w.runFrames(1, kDt);
    }

    World w;
    PlatformServices& services = PlatformServices::of(w);
    int builds = 0;
    GameObject* panel = nullptr;
    Check_Internet* guard = nullptr;
};

TEST_F(Offline, StartingOfflineFreezesBehindThePanel) {
    start(true);
    EXPECT_EQ(w.time().timeScale, 0.0f);
    EXPECT_TRUE(panel->activeSelf());
    const double before = w.time().time;
    w.runFrames(30, kDt);
    // Exact equality holds because a scale of 0 adds nothing to game time.
    EXPECT_EQ(w.time().time, before) << "game time stands still";
}

TEST_F(Offline, StartingOnlineChangesNothing) {
    start(false);
    EXPECT_EQ(w.time().timeScale, 1.0f);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(Offline, TryAgainStillOfflineStaysFrozenAfterTheReload) {
    start(true);
    guard->Try_Again();
    w.runFrames(2, kDt);
    EXPECT_EQ(builds, 2) << "the scene was reloaded";
    EXPECT_EQ(w.time().timeScale, 0.0f);
    EXPECT_TRUE(panel->activeSelf());
}

TEST_F(Offline, TryAgainOnlineResumesAndReloads) {
    start(true);
    services.setOffline(false);
    guard->Try_Again();
    // Checked before a frame runs: the call itself restores the time scale and hides the panel,
    // and the reload follows in the frames after.
    EXPECT_EQ(w.time().timeScale, 1.0f);
    EXPECT_FALSE(panel->activeSelf());
    w.runFrames(2, kDt);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(w.time().timeScale, 1.0f);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(Offline, TheGameGoesOnByItselfWhenTheNetworkReturns) {
    start(true);
    w.runFrames(90, kDt);
    EXPECT_EQ(w.time().timeScale, 0.0f) << "still offline";
    services.setOffline(false);
    // Game time is stopped here, so the guard has to count its wait on a clock the time scale does
    // not touch. The division is cut to whole frames, and the 2 extra ones cover the remainder.
    w.runFrames(static_cast<int>(Check_Internet::kRecheckSeconds / kDt) + 2, kDt);
    EXPECT_EQ(w.time().timeScale, 1.0f);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(builds, 1) << "no reload needed";
}

TEST_F(Offline, ARequestedRecheckFollowsTheNetwork) {
    start(false);
    services.setOffline(true);
    // A raised request is served in the next frame, without waiting for the regular recheck, and
    // is set back to 0.
    guard->Check_internet_var = 1;
    w.runFrames(1, kDt);
    EXPECT_EQ(guard->Check_internet_var, 0);
    EXPECT_EQ(w.time().timeScale, 0.0f);
    EXPECT_TRUE(panel->activeSelf());
}

}  // namespace
