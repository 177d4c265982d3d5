#pragma once
// Keeps one interstitial advert loaded and shows it on request. Screens never
// talk to the advertising SDK: they raise the request flag `adcounter`, and
// the controller serves it at its next frame.
//
//   start-up: drop a request left from the last scene, configure and
//             initialise the SDK, start loading
//   each frame: a raised flag shows the loaded advert (or logs that none is
//             ready) and is cleared; a request with nothing loaded is dropped
//   load done: keep the advert and listen to it, or retry at once on failure
//   closed: load the next one at once
//
// The SDK's reports reach us on the main thread, between frames. A report
// for a controller that is gone (the scene changed) is dropped.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/world_system.h"
#include "engine/platform/advertising_sdk.h"
#include "game/ads/scene_event.h"

#include <memory>
#include <string>

namespace engine {
class World;
}

/// The advert request flag, shared by every scene of a world for its life.
struct AdRequestFlag : engine::WorldSystem {
    int adcounter = 0;  ///< 1 = show an advert at the next frame
};

class GoogleAdMobController : public engine::Component {
public:
    /// The request flag of the world: 1 = an advert is wanted. Only the
    /// controller writes 0.
    static int& adcounter(engine::World& world);

    /// Fired when an advert opens full screen.
    SceneEvent OnAdOpeningEvent;
    /// Fired when the player closes an advert.
    SceneEvent OnAdClosedEvent;

    /// The advert loaded last (it may be destroyed, waiting for its successor).
    engine::InterstitialAd* interstitialAd() const { return interstitialAd_.get(); }

    void onFirstFrame() override;
    void onFrame() override;
    void onRemoved() override;
    void reflect(engine::Reflector& r) override;

    void RequestAndLoadInterstitialAd();
    void ShowInterstitialAd();
    void DestroyInterstitialAd();
    engine::AdRequest CreateAdRequest() const;
    void PrintStatus(const std::string& message);
    void HandleInitCompleteAction(const engine::AdInitializationStatus& status);
    void LoadUmpScene();

private:
    void loadDone(std::unique_ptr<engine::InterstitialAd> ad, const engine::AdError* error);
    void listenTo(engine::InterstitialAd& ad);
    void stopListening();
    engine::AdvertisingSdk& sdk();

    std::unique_ptr<engine::InterstitialAd> interstitialAd_;
    struct Listening {
        engine::Subscription opened, closed, impression, clicked, failed, paid;
    } subs_;
    bool listening_ = false;
};
