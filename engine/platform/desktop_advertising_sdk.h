#pragma once
// The advertising SDK's stand-in for desktop runs and tests. A load
// completes after a fixed number of frames (so headless runs are
// reproducible and a paused game still gets its advert), or fails when it
// is told to or the network is unreachable. Showing an advert puts a
// full-screen placeholder on a canvas above every other one, with a close
// button; the events come as the real SDK raises them:
//
//   show:   opened, impression, paid (zero)
//   click on the advert: clicked
//   close:  closed
//
// Everything reaches the game through the main-thread queue, as the real
// SDK's reports do.

#include "engine/core/object.h"
#include "engine/platform/advertising_sdk.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class MainThreadQueue;
class World;

struct DesktopAdSettings {
    int loadDelayFrames = 30;  ///< frames from a load request to its result
    bool failLoads = false;    ///< every load fails (to try the game's retry path)
};

class DesktopAdvertisingSdk : public AdvertisingSdk {
public:
    /// The placeholder's object name; its close button is "AdPlaceholder/Close".
    static constexpr const char* kPlaceholderName = "AdPlaceholder";
    static constexpr int kPlaceholderSortOrder = 30000;

    /// `reachable` says whether the network is up (none: always); loads fail while it is down.
    DesktopAdvertisingSdk(World& world, MainThreadQueue& queue, DesktopAdSettings settings = {},
                          std::function<bool()> reachable = {});
    ~DesktopAdvertisingSdk() override;

    void setFailLoads(bool fail) { settings_.failLoads = fail; }
    const DesktopAdSettings& settings() const { return settings_; }

    void setRequestConfiguration(const AdRequestConfiguration& config) override;
    const AdRequestConfiguration& requestConfiguration() const { return config_; }
    void initialize(InitDone done) override;
    bool initialized() const { return initialized_; }
    void loadInterstitial(const std::string& adUnitId, const AdRequest& request,
                          LoadDone done) override;
    int loadsStarted() const { return loadsStarted_; }
    int loadsPending() const { return static_cast<int>(loads_.size()); }

    void requestConsentInfoUpdate(ConsentDone done) override;
    ConsentStatus consentStatus() const override { return ConsentStatus::NotRequired; }
    bool isConsentFormAvailable() const override { return false; }
    void loadConsentForm(ConsentDone done) override;
    void showConsentForm(ConsentDone dismissed) override;

    void update() override;

    /// The placeholder on screen, or null.
    GameObject* placeholder() const { return placeholder_.get(); }
    /// What the close button does; false when nothing was showing.
    bool closeShownAd();

    struct AdState;  ///< shared by an advert and the reports queued for it

private:
    class Ad;
    struct PendingLoad {
        int dueFrame = 0;
        std::string adUnitId;
        LoadDone done;
    };

    void show(const std::shared_ptr<AdState>& ad);
    void buildPlaceholder();
    void clicked();
    template <class F>
    void postToAd(const std::shared_ptr<AdState>& ad, F&& raise);

    World& world_;
    MainThreadQueue& queue_;
    std::function<bool()> reachable_;
    DesktopAdSettings settings_;
    AdRequestConfiguration config_;
    bool initialized_ = false;
    int frame_ = 0;
    int loadsStarted_ = 0;
    std::vector<PendingLoad> loads_;
    std::weak_ptr<AdState> showing_;
    Ref<GameObject> placeholder_;
};

}  // namespace engine
