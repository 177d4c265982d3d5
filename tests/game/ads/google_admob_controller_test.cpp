/*
 * Plays the interstitial advert controller against the desktop advertising SDK, one 60 Hz frame at
 * a time. A test raises the world's request flag, runs frames, then reads the result from the
 * captured log, the SDK's load counters and placeholder, and a listener wired to the controller's
 * scene events. The first frame is special: it clears the flag and starts the first load, so a
 * request meant to count must be raised after it. A load takes several frames, which lets the
 * tests act before, during and after it.
 */
#include "game/ads/google_admob_controller.h"

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/platform/desktop_advertising_sdk.h"
#include "engine/platform/platform_services.h"
#include "engine/ui/ui_system.h"
#include "game/ads/ad_settings.h"
#include "game/ads/ads_components.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Counts the scene events it is wired to.
class EventCounter : public Component {
public:
    int opened = 0, closed = 0;
    void Opened() { ++opened; }
    void Closed() { ++closed; }
};

class AdController : public ::testing::Test {
protected:
    // Scene events name their target method by string, so the names given here must match those
    // pushed into the controller's events in SetUp.
    static void SetUpTestSuite() {
        registerAdsComponents();
        auto& r = ComponentRegistry::instance();
        r.add<EventCounter>("EventCounter");
        r.addMethod<EventCounter>("Opened", &EventCounter::Opened);
        r.addMethod<EventCounter>("Closed", &EventCounter::Closed);
    }
    // No frame runs in here. The settings are in Resources and both events are wired before the
    // controller gets its first frame, so a test decides when start-up happens.
    void SetUp() override {
        Log::setStderr(false);
        UISystem::of(w);
        auto settings = std::make_unique<AdSettings>();
        settings->interstitialAdUnitId = "test-unit";
        Resources::add(AdSettings::kAssetName, std::move(settings));
        GameObject* listener = w.createObject("Listener");
        counter = listener->addComponent<EventCounter>();
        controller = w.createObject("AdMob")->addComponent<GoogleAdMobController>();
        controller->OnAdOpeningEvent.calls.push_back({listener, "Opened"});
        controller->OnAdClosedEvent.calls.push_back({listener, "Closed"});
    }
    // Resources is reached through static calls and is not part of the world, so the settings are
    // taken out by hand before the next test adds its own.
    void TearDown() override { Resources::unload(AdSettings::kAssetName); }

    // The cast is to a reference, so a world with another SDK installed throws std::bad_cast
    // instead of handing the test a null pointer.
    DesktopAdvertisingSdk& sdk() { return dynamic_cast<DesktopAdvertisingSdk&>(services.ads()); }
    int& flag() { return GoogleAdMobController::adcounter(w); }
    void run(int frames) { w.runFrames(frames, kDt); }
    // Runs until the loaded advert can be shown.
    void runUntilLoaded() {
        // There may be no advert object before a load ends, hence the null test before canShow().
        // The limit of 200 frames is about 3.3 seconds of game time, so a load that never ends
        // fails the check below instead of hanging.
        for (int i = 0;
             i < 200 && !(controller->interstitialAd() && controller->interstitialAd()->canShow());
             ++i)
            run(1);
        ASSERT_TRUE(controller->interstitialAd() && controller->interstitialAd()->canShow());
    }

    World w;
    // Must stay below w, because members are initialised in the order they are declared.
    PlatformServices& services = PlatformServices::of(w);
    LogCapture log;
    EventCounter* counter = nullptr;
    GoogleAdMobController* controller = nullptr;
};

TEST_F(AdController, LoadsShowsOnTheFlagAndReloadsAfterClose) {
    flag() = 1;  // left over from the last scene
    run(1);
    EXPECT_EQ(flag(), 0) << "start-up drops a request the last scene left";
    // The leftover request was cleared without being served: no advert is on screen.
    EXPECT_EQ(sdk().placeholder(), nullptr);
    EXPECT_TRUE(sdk().initialized());
    EXPECT_EQ(sdk().requestConfiguration().tagForChildDirectedTreatment,
              ChildDirectedTreatment::Unspecified);
    // This start-up load is the first of the two counted after the advert closes.
    EXPECT_EQ(sdk().loadsStarted(), 1);
    EXPECT_TRUE(log.contains("Requesting Interstitial ad."));
    runUntilLoaded();
    EXPECT_TRUE(log.contains("Initialization complete."));
    EXPECT_TRUE(log.contains("Interstitial ad loaded."));

    flag() = 1;
    flag() = 1;  // twice before the frame: one advert
    run(1);
    EXPECT_EQ(flag(), 0);
    ASSERT_NE(sdk().placeholder(), nullptr) << "shown at the next frame";
    // The placeholder is up after one frame; the opening, impression and paid reports are looked
    // for one frame later.
    run(1);
    EXPECT_EQ(counter->opened, 1);
    EXPECT_TRUE(log.contains("Interstitial ad opening."));
    EXPECT_TRUE(log.contains("Interstitial ad recorded an impression."));
    // The expected text stops inside the bracket, so what follows the 0 in the message is left
    // open.
    EXPECT_TRUE(log.contains("Interstitial ad received a paid event. (currency: USD, value: 0"));
    EXPECT_EQ(log.count("Interstitial ad is not ready yet."), 0);

    ASSERT_TRUE(sdk().closeShownAd());
    run(1);
    EXPECT_EQ(counter->closed, 1);
    EXPECT_TRUE(log.contains("Interstitial ad closed."));
    EXPECT_EQ(sdk().loadsStarted(), 2) << "a new advert is requested at once";
    EXPECT_EQ(log.count("Requesting Interstitial ad."), 2);
    runUntilLoaded();
    EXPECT_EQ(log.count("Interstitial ad loaded."), 2);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(AdController, AFailedLoadIsLoggedAndRetried) {
    sdk().setFailLoads(true);
    const int delay = sdk().settings().loadDelayFrames;
    // One frame starts the load and the delay brings its failure. The retry starts in that same
    // frame, so two loads are counted here and another delay alone is enough to reach three.
    run(1 + delay);
    EXPECT_EQ(log.count("Interstitial ad failed to load with error: No fill."), 1);
    EXPECT_EQ(sdk().loadsStarted(), 2) << "retried at once";
    run(delay);
    EXPECT_EQ(sdk().loadsStarted(), 3);
    EXPECT_TRUE(log.errors().empty()) << "advert failures are only information";

    sdk().setFailLoads(false);
    runUntilLoaded();
    // A load that succeeds ends the chain, so nothing is left in flight.
    EXPECT_EQ(sdk().loadsPending(), 0) << "no more retries once one loaded";
}

TEST_F(AdController, ARequestWithNothingLoadedIsDropped) {
    // This frame starts the load but does not finish it, so the request raised next finds no
    // advert to show.
    run(1);
    flag() = 1;
    run(1);
    EXPECT_EQ(flag(), 0);
    EXPECT_EQ(log.count("Interstitial ad is not ready yet."), 1);
    runUntilLoaded();
    run(2);
    EXPECT_EQ(sdk().placeholder(), nullptr) << "the dropped request is not served later";
}

TEST_F(AdController, AReportForAControllerThatIsGoneIsDropped) {
    run(1);
    // The load begun in the previous frame is still in flight here. The frames that follow go past
    // the point where its report is due, and the success message must not appear.
    w.destroy(controller);
    run(sdk().settings().loadDelayFrames + 1);
    EXPECT_FALSE(log.contains("Interstitial ad loaded."));
}

TEST_F(AdController, TheConsentButtonGoesToTheConsentScene) {
    w.scenes().setBuildList({"Menu", "GoogleUmpScene"});
    std::string built;
    // The builder writes to a local through a reference, so no scene may be built after the test
    // body returns.
    w.scenes().setBuilder([&built](World& world, const std::string& name, std::string&) {
        built = name;
        world.createObject("Root");
        return true;
    });
    run(1);
    controller->LoadUmpScene();
    run(1);
    EXPECT_EQ(built, "GoogleUmpScene");
}

// Raising the flag in one world must leave the other at 0, which a flag shared by the process
// would not.
TEST(AdRequestFlagTest, EachWorldHasItsOwnFlag) {
    World a, b;
    GoogleAdMobController::adcounter(a) = 1;
    EXPECT_EQ(GoogleAdMobController::adcounter(b), 0);
    EXPECT_EQ(GoogleAdMobController::adcounter(a), 1);
}

}  // namespace
