/*
 * Plays a game that loads, shows, clicks and closes adverts through the desktop SDK, and checks
 * which reports come back and when. A call such as load or show only starts something: its reports
 * arrive while frames run, so the tests alternate calls with run(). The fixture owns the loaded
 * advert and collects the reports as strings in one list, which the tests compare by kind. Taps go
 * in as input scripts aimed at the placeholder's objects by path.
 */
#include "engine/platform/desktop_advertising_sdk.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/platform/platform_services.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Plays the game's side: keeps the advert it was given and writes down every
// report, with the frame it arrived in.
class Ads : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderr(false);
        UISystem::of(w);
    }
    // The cast to a reference throws std::bad_cast if the services hold another kind of SDK, so a
    // wrong set-up fails at once.
    DesktopAdvertisingSdk& sdk() { return dynamic_cast<DesktopAdvertisingSdk&>(services.ads()); }
    void note(const std::string& what) {
        events.push_back(what + "@" + std::to_string(w.time().frameCount));
    }
    void load() {
        sdk().loadInterstitial(
            "unit", AdRequest{}, [this](std::unique_ptr<InterstitialAd> got, const AdError* error) {
                // The error pointer decides the outcome. On failure ad is left untouched, which is
                // why a test can still expect null there.
                if (error) {
                    note("failed:" + error->message);
                    return;
                }
                ad = std::move(got);
                note("loaded");
                // Subscribed as soon as the advert arrives, before a test can call show(), so no
                // report is missed.
                ad->onOpened.subscribe([this] { note("opened"); });
                ad->onClosed.subscribe([this] { note("closed"); });
                ad->onImpression.subscribe([this] { note("impression"); });
                ad->onClicked.subscribe([this] { note("clicked"); });
                ad->onPaid.subscribe([this](const AdValue& v) { note("paid:" + v.currencyCode); });
                ad->onFailedToShow.subscribe(
                    [this](const AdError& e) { note("failedToShow:" + e.message); });
            });
    }
    // The frame is an absolute frameCount, so callers add to the current one. The path goes into
    // the JSON unescaped and must hold no quotes or backslashes.
    void tap(const std::string& path, uint64_t frame) {
        std::string error;
        auto s = InputScript::parse(R"([{"frame": )" + std::to_string(frame) +
                                        R"(, "type": "tap", "path": ")" + path + R"("}])",
                                    "ads.json", error);
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(s) << error;
        Input::of(w).setScript(std::move(s));
    }
    void run(int frames) { w.runFrames(frames, kDt); }

    World w;
    // Initialised from w, so w has to stay declared first. Members are destroyed in reverse order,
    // so ad goes before the world.
    PlatformServices& services = PlatformServices::of(w);
    std::unique_ptr<InterstitialAd> ad;
    std::vector<std::string> events;
};

TEST_F(Ads, LoadShowAndCloseRaiseTheSdkEventsInOrder) {
    const int delay = sdk().settings().loadDelayFrames;
    // A delay of 0 would make the run below ask for -1 frames.
    ASSERT_GT(delay, 0);
    load();
    run(delay - 1);
    EXPECT_TRUE(events.empty());  // still loading
    EXPECT_EQ(ad, nullptr);
    run(1);
    ASSERT_EQ(events.size(), 1u);
    ASSERT_NE(ad, nullptr);
    EXPECT_TRUE(ad->canShow());

    ad->show();
    EXPECT_FALSE(ad->canShow());
    GameObject* placeholder = sdk().placeholder();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->getComponent<Canvas>()->sortOrder,
              DesktopAdvertisingSdk::kPlaceholderSortOrder);
    EXPECT_EQ(events.size(), 1u);  // reports come between frames, not inside show()
    run(1);
    const uint64_t shown = w.time().frameCount;
    // If shown is 20, the tap falls on frame 22 and the run ends at 25, leaving frames for the
    // close and its report.
    tap("AdPlaceholder/Close", shown + 2);
    run(5);
    EXPECT_EQ(sdk().placeholder(), nullptr);
    EXPECT_EQ(w.find("AdPlaceholder"), nullptr);
    EXPECT_TRUE(Input::of(w).script()->errors().empty());

    std::vector<std::string> kinds;
    // Cuts off the frame number, so "opened@31" becomes "opened" and only kind and order are
    // compared.
    for (const auto& e : events) kinds.push_back(e.substr(0, e.find('@')));
    EXPECT_EQ(kinds,
              (std::vector<std::string>{"loaded", "opened", "impression", "paid:USD", "closed"}));

    ad->show();  // an interstitial is shown once
    run(1);
    EXPECT_EQ(events.back().substr(0, events.back().find('@')),
              "failedToShow:The ad has already been shown.");
}

TEST_F(Ads, ClickingTheAdvertIsReported) {
    sdk().setFailLoads(false);
    load();
    run(sdk().settings().loadDelayFrames);
    ASSERT_NE(ad, nullptr);
    ad->show();
    run(1);
    tap("AdPlaceholder/Backdrop", w.time().frameCount + 1);
    run(6);
    // rfind with position 0 matches only at the start of the string, whatever frame number
    // follows.
    EXPECT_NE(std::find_if(events.begin(), events.end(),
                           [](const std::string& e) { return e.rfind("clicked@", 0) == 0; }),
              events.end());
    EXPECT_NE(sdk().placeholder(), nullptr);  // a click does not close it
}

TEST_F(Ads, ToldToFailOrOfflineEveryLoadFailsAfterTheDelay) {
    struct Case {
        bool fail, offline;
        const char* message;
    };
    for (Case c : {Case{true, false, "No fill."}, Case{false, true, "Network error."}}) {
        // Reports from the case before would break the count of one below.
        events.clear();
        sdk().setFailLoads(c.fail);
        services.setOffline(c.offline);
        load();
        run(sdk().settings().loadDelayFrames);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].substr(0, events[0].find('@')), std::string("failed:") + c.message);
        EXPECT_EQ(ad, nullptr);
    }
}

TEST_F(Ads, AGameThatRetriesAtOnceDoesNotSpin) {
    sdk().setFailLoads(true);
    int failures = 0;
    std::function<void()> request = [&] {
        sdk().loadInterstitial("unit", AdRequest{},
                               [&](std::unique_ptr<InterstitialAd>, const AdError* error) {
                                   if (error) ++failures;
                                   // Asks again from inside the failure report, the quickest a
                                   // game could retry. The callback refers to this test's locals,
                                   // so no frame may run after the body ends.
                                   request();
                               });
    };
    request();
    const int delay = sdk().settings().loadDelayFrames;
    // Each retry waits the full delay: with a delay of 10, the failures would come on frames 10,
    // 20, 30 and 40. The one load still pending is the retry made by the fourth.
    run(delay * 4);
    EXPECT_EQ(failures, 4);
    EXPECT_EQ(sdk().loadsPending(), 1);
}

TEST_F(Ads, ReportsForAnAdvertTheGameLetGoAreDropped) {
    load();
    run(sdk().settings().loadDelayFrames);
    ASSERT_NE(ad, nullptr);
    ad->show();
    // The reports of show() are still waiting here, since no frame has run, and the list must not
    // grow when they fall due.
    ad.reset();  // the game replaces its advert before the reports arrive
    const size_t before = events.size();
    run(2);
    EXPECT_EQ(events.size(), before);
    EXPECT_TRUE(sdk().closeShownAd());  // the placeholder can still go
    run(1);
    EXPECT_EQ(w.find("AdPlaceholder"), nullptr);
}

TEST_F(Ads, DestroyedAdvertsDoNotShow) {
    load();
    run(sdk().settings().loadDelayFrames);
    ASSERT_NE(ad, nullptr);
    // Unlike ad.reset(), this keeps the object and its subscriptions, so the refused show() can
    // still be reported.
    ad->destroy();
    EXPECT_TRUE(ad->destroyed());
    EXPECT_FALSE(ad->canShow());
    ad->show();
    run(1);
    EXPECT_EQ(sdk().placeholder(), nullptr);
    EXPECT_EQ(events.back().substr(0, events.back().find('@')),
              "failedToShow:The ad has been destroyed.");
}

TEST_F(Ads, InitialisationAndConsentCompleteOnTheNextFrame) {
    AdRequestConfiguration config;
    config.tagForChildDirectedTreatment = ChildDirectedTreatment::Unspecified;
    sdk().setRequestConfiguration(config);
    int initialised = 0, consentUpdated = 0, dismissed = 0;
    std::string formError;
    sdk().initialize([&](const AdInitializationStatus& s) {
        ++initialised;
        EXPECT_FALSE(s.adapters.empty());
    });
    // A null error means success, so the counter reaches 1 only if the callback came once and
    // without an error.
    sdk().requestConsentInfoUpdate([&](const AdError* e) { consentUpdated += e ? 0 : 1; });
    sdk().loadConsentForm([&](const AdError* e) { formError = e ? e->message : ""; });
    sdk().showConsentForm([&](const AdError* e) { dismissed += e ? 0 : 1; });
    // Still 0 here: the callback must not run inside initialize() itself.
    EXPECT_EQ(initialised, 0);
    run(1);
    EXPECT_EQ(initialised, 1);
    EXPECT_EQ(consentUpdated, 1);
    EXPECT_EQ(dismissed, 1);
    // The string starts empty and success would leave it so; text here proves that the callback
    // ran and carried an error.
    EXPECT_FALSE(formError.empty());  // no form where consent is not required
    EXPECT_EQ(sdk().consentStatus(), ConsentStatus::NotRequired);
    EXPECT_TRUE(sdk().initialized());
}

}  // namespace
