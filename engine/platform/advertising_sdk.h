#pragma once
// The mobile advertising SDK as the game sees it: a request configuration,
// initialisation, full-screen interstitial adverts (load, show, destroy and
// their events) and the user-consent flow. The phone backend wraps the real
// SDK; the desktop has a stand-in (DesktopAdvertisingSdk).
//
// Threading: the real SDK reports on threads of its own. Every completion
// and advert event reaches the game on the main thread, between frames,
// through the platform's MainThreadQueue; game code never takes a lock.

#include "engine/core/event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class ChildDirectedTreatment { Unspecified, Yes, No };

struct AdRequestConfiguration {
    ChildDirectedTreatment tagForChildDirectedTreatment = ChildDirectedTreatment::Unspecified;
    std::vector<std::string> testDeviceIds;
};

/// What one load asks for; the default asks for nothing in particular.
struct AdRequest {
    std::vector<std::string> keywords;
    std::vector<std::pair<std::string, std::string>> extras;
};

struct AdError {
    int code = 0;
    std::string message;
};

/// Money an impression earned.
struct AdValue {
    std::string currencyCode;  ///< ISO 4217 ("USD")
    int64_t value = 0;         ///< micros of the currency
};

struct AdInitializationStatus {
    struct Adapter {
        std::string name;
        bool ready = false;
        std::string description;
    };
    std::vector<Adapter> adapters;
};

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };

/// One loaded full-screen advert. It is shown at most once; after destroy()
/// the object stays valid (the game may still hold it) but shows nothing.
class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual bool canShow() const = 0;
    virtual void show() = 0;
    virtual void destroy() = 0;
    virtual bool destroyed() const = 0;

    Event<> onOpened;  ///< full-screen content opened
    Event<> onClosed;  ///< full-screen content closed by the player
    Event<const AdError&> onFailedToShow;
    Event<> onImpression;
    Event<> onClicked;
    Event<const AdValue&> onPaid;
};

class AdvertisingSdk {
public:
    using InitDone = std::function<void(const AdInitializationStatus&)>;
    /// Exactly one of the two is set: the advert, or the reason it did not load.
    using LoadDone = std::function<void(std::unique_ptr<InterstitialAd> ad, const AdError* error)>;
    using ConsentDone = std::function<void(const AdError* error)>;  ///< null: no error

    virtual ~AdvertisingSdk() = default;

    virtual void setRequestConfiguration(const AdRequestConfiguration& config) = 0;
    virtual void initialize(InitDone done) = 0;
    virtual void loadInterstitial(const std::string& adUnitId, const AdRequest& request,
                                  LoadDone done) = 0;

    // The consent flow: update the consent information, then while consent
    // is required load the form and show it (and load it again once dismissed).
    virtual void requestConsentInfoUpdate(ConsentDone done) = 0;
    virtual ConsentStatus consentStatus() const = 0;
    virtual bool isConsentFormAvailable() const = 0;
    virtual void loadConsentForm(ConsentDone done) = 0;
    virtual void showConsentForm(ConsentDone dismissed) = 0;

    /// Once per frame on the main thread, before queued reports are delivered.
    virtual void update() {}
};

}  // namespace engine
