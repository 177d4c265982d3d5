/*
 * Runs the life of one interstitial advert: request, load, listen, show, and request again once it
 * is closed. Other code only sets the world's flag to 1, and onFrame turns that into a show. SDK
 * callbacks hold a Ref and do nothing once the controller is gone, while the advert's own event
 * handlers hold a plain this and have to be unsubscribed before the controller or the advert goes
 * away.
 */
#include "game/ads/google_admob_controller.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/platform/platform_services.h"
#include "game/ads/ad_settings.h"

namespace {
constexpr const char* kConsentScene = "GoogleUmpScene";
}

// The flag's holder is created on first use, so a request can be raised in a world where no
// controller has run yet. The reference points into the world system, not into a controller.
int& GoogleAdMobController::adcounter(engine::World& world) {
    AdRequestFlag* flag = world.system<AdRequestFlag>();
    if (!flag) flag = &world.addSystem<AdRequestFlag>();
    return flag->adcounter;
}

engine::AdvertisingSdk& GoogleAdMobController::sdk() {
    return engine::PlatformServices::of(*world()).ads();
}

void GoogleAdMobController::onFirstFrame() {
    // A request still waiting from before this controller started is dropped here, so the scene
    // does not open with an advert nobody in it asked for.
    adcounter(*world()) = 0;
    engine::AdRequestConfiguration config;
    config.tagForChildDirectedTreatment = engine::ChildDirectedTreatment::Unspecified;
    sdk().setRequestConfiguration(config);
    // Captured by value in the callback: the SDK may answer after this component has been removed,
    // and get() then yields null.
    engine::Ref<GoogleAdMobController> self(this);
    sdk().initialize([self](const engine::AdInitializationStatus& status) {
        if (auto* c = self.get()) c->HandleInitCompleteAction(status);
    });
    // Does not wait for initialisation to report back; that callback only logs.
    RequestAndLoadInterstitialAd();
}

void GoogleAdMobController::onFrame() {
    int& flag = adcounter(*world());
    if (flag == 1) {
        ShowInterstitialAd();
        // Cleared whether or not an advert could be shown, so a request never waits for a load to
        // finish. Several requests raised before one frame make a single show.
        flag = 0;
    }
}

void GoogleAdMobController::onRemoved() {
    // Must come first: the handlers capture this, and an event raised by the destroy would
    // otherwise still reach a controller on its way out.
    stopListening();
    DestroyInterstitialAd();
}

void GoogleAdMobController::HandleInitCompleteAction(const engine::AdInitializationStatus&) {
    PrintStatus("Initialization complete.");
}

engine::AdRequest GoogleAdMobController::CreateAdRequest() const {
    return engine::AdRequest{};
}

void GoogleAdMobController::RequestAndLoadInterstitialAd() {
    PrintStatus("Requesting Interstitial ad.");
    // Destroys the advert but keeps the object and its subscriptions until loadDone replaces it.
    // The closed handler relies on this, as it gets here from inside an event of that very advert.
    if (interstitialAd_) interstitialAd_->destroy();
    const AdSettings* settings = AdSettings::Get();
    // Without the settings asset the request still goes out, with an empty unit id; Get has
    // already logged the reason.
    const std::string unit = settings ? settings->interstitialAdUnitId : std::string();
    engine::Ref<GoogleAdMobController> self(this);
    sdk().loadInterstitial(
        unit, CreateAdRequest(),
        [self](std::unique_ptr<engine::InterstitialAd> ad, const engine::AdError* error) {
            // The scene may have changed since the request.
            if (auto* c = self.get()) c->loadDone(std::move(ad), error);
        });
}

void GoogleAdMobController::loadDone(std::unique_ptr<engine::InterstitialAd> ad,
                                     const engine::AdError* error) {
    if (error) {
        RequestAndLoadInterstitialAd();
        engine::Log::info("Interstitial ad failed to load with error: {0}", error->message);
        return;
    }
    if (!ad) {
        RequestAndLoadInterstitialAd();
        PrintStatus("Interstitial ad failed to load.");
        return;
    }
    PrintStatus("Interstitial ad loaded.");
    // The tokens in subs_ belong to the old advert, so they are given back before the assignment
    // below frees it and listenTo overwrites them.
    stopListening();
    interstitialAd_ = std::move(ad);
    listenTo(*interstitialAd_);
}

void GoogleAdMobController::listenTo(engine::InterstitialAd& ad) {
    subs_.opened = ad.onOpened.subscribe([this] {
        PrintStatus("Interstitial ad opening.");
        OnAdOpeningEvent.invoke();
    });
    subs_.closed = ad.onClosed.subscribe([this] {
        PrintStatus("Interstitial ad closed.");
        // The next load is requested before the scene's listeners run, so it is already under way
        // whatever they do.
        RequestAndLoadInterstitialAd();
        OnAdClosedEvent.invoke();
    });
    subs_.impression = ad.onImpression.subscribe(
        [this] { PrintStatus("Interstitial ad recorded an impression."); });
    subs_.clicked =
        ad.onClicked.subscribe([this] { PrintStatus("Interstitial ad recorded a click."); });
    subs_.failed = ad.onFailedToShow.subscribe([](const engine::AdError& e) {
        engine::Log::info("Interstitial ad failed to show with error: {0}", e.message);
    });
    subs_.paid = ad.onPaid.subscribe([](const engine::AdValue& v) {
        engine::Log::info("{0} (currency: {1}, value: {2}",
                          "Interstitial ad received a paid event.", v.currencyCode, v.value);
    });
    listening_ = true;
}

void GoogleAdMobController::stopListening() {
    // Makes a second call harmless, as well as a call before the first advert has arrived.
    if (!listening_ || !interstitialAd_) return;
    engine::InterstitialAd& ad = *interstitialAd_;
    ad.onOpened.unsubscribe(subs_.opened);
    ad.onClosed.unsubscribe(subs_.closed);
    ad.onImpression.unsubscribe(subs_.impression);
    ad.onClicked.unsubscribe(subs_.clicked);
    ad.onFailedToShow.unsubscribe(subs_.failed);
    ad.onPaid.unsubscribe(subs_.paid);
    listening_ = false;
}

void GoogleAdMobController::ShowInterstitialAd() {
    if (interstitialAd_ && interstitialAd_->canShow())
        interstitialAd_->show();
    else
        PrintStatus("Interstitial ad is not ready yet.");
}

void GoogleAdMobController::DestroyInterstitialAd() {
    if (interstitialAd_) interstitialAd_->destroy();
}

void GoogleAdMobController::PrintStatus(const std::string& message) {
    // The message is passed as an argument, not as the format, so braces in it are printed as they
    // are.
    engine::Log::info("{0}", message);
}

void GoogleAdMobController::LoadUmpScene() {
    world()->scenes().load(kConsentScene);
}

void GoogleAdMobController::reflect(engine::Reflector& r) {
    reflectSceneEvent(r, "OnAdOpeningEvent", OnAdOpeningEvent);
    reflectSceneEvent(r, "OnAdClosedEvent", OnAdClosedEvent);
}
