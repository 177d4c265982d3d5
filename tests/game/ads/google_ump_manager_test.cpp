/*
 * Runs the consent manager from its first frame to its end, once with a scripted SDK that demands
 * consent and once with the SDK a world has by default. The scripted one answers inside the call,
 * so a whole chain of info request, form load, form show and reload can pass within a frame. The
 * tests then compare its call counters with the manager's state, the status text and the Continue
 * button.
 */
#include "game/ads/google_ump_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/advertising_sdk.h"
#include "engine/platform/platform_services.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_text.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;

namespace {

// An SDK whose consent is required until the form has been shown `formsUntilObtained` times.
class ConsentSdk : public AdvertisingSdk {
public:
    int formsUntilObtained = 2;
    int formLoads = 0, formShows = 0, infoRequests = 0;
    ConsentStatus status = ConsentStatus::Required;

    void setRequestConfiguration(const AdRequestConfiguration&) override {}
    void initialize(InitDone) override {}
    void loadInterstitial(const std::string&, const AdRequest&, LoadDone) override {}
    // The callback runs before this call returns, so the manager must cope with being re-entered
    // from its own request.
    void requestConsentInfoUpdate(ConsentDone done) override {
        ++infoRequests;
        done(nullptr);
    }
    ConsentStatus consentStatus() const override { return status; }
    bool isConsentFormAvailable() const override { return true; }
    void loadConsentForm(ConsentDone done) override {
        ++formLoads;
        done(nullptr);
    }
    void showConsentForm(ConsentDone dismissed) override {
        // The status changes before the dismissal is reported, so the callback already sees the
        // new value. With 2 forms needed, the first show leaves it Required and the second makes
        // it Obtained.
        if (++formShows >= formsUntilObtained) status = ConsentStatus::Obtained;
        dismissed(nullptr);
    }
};

TEST(ConsentFlow, ShowsTheFormWhileRequiredAndReloadsItAfterEachDismissal) {
    Log::setStderr(false);
    World w;
    UISystem::of(w);
    auto sdk = std::make_unique<ConsentSdk>();
    // Ownership moves to the platform services below; this plain pointer is kept to read the
    // counters.
    ConsentSdk* consent = sdk.get();
    // The SDK is replaced before the manager exists, so its start-up already talks to this one.
    PlatformServices::of(w).setAds(std::move(sdk));
    GameObject* label = w.createObject("Status");
    auto* text = label->addComponent<UIText>();
    GameObject* cont = w.createObject("Continue");
    auto* m = w.createObject("Consent")->addComponent<GoogleUmpManager>();
    m->StatusText = text;
    m->ContinueButton = cont;
    w.runFrames(2, 1.0f / 60.0f);
    EXPECT_EQ(consent->infoRequests, 1);
    EXPECT_EQ(consent->formShows, 2);
    // Load, show, load, show, load: the third load follows the second dismissal, and its form is
    // not shown because consent is obtained by then.
    EXPECT_EQ(consent->formLoads, 3) << "loaded again after each dismissal";
    EXPECT_TRUE(m->finished());
    EXPECT_TRUE(cont->activeSelf());
    EXPECT_EQ(text->text, "Thank you: your privacy choices are saved.");
}

TEST(ConsentFlow, TheDesktopStandInNeedsNoConsent) {
    Log::setStderr(false);
    World w;
    UISystem::of(w);
    GameObject* cont = w.createObject("Continue");
    auto* m = w.createObject("Consent")->addComponent<GoogleUmpManager>();
    m->ContinueButton = cont;
    // One frame is enough to hide the button but not to finish; the two frames after it complete
    // the flow.
    w.runFrames(1, 1.0f / 60.0f);
    EXPECT_FALSE(cont->activeSelf()) << "hidden while the flow runs";
    w.runFrames(2, 1.0f / 60.0f);
    EXPECT_TRUE(m->finished());
    EXPECT_EQ(m->formsShown(), 0);
    EXPECT_TRUE(cont->activeSelf());
}

}  // namespace
