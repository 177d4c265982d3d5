/*
 * Walks the player through the consent flow as a chain of SDK callbacks: infoUpdated, then
 * loadForm and formLoaded, then the form itself, whose dismissal leads back to loadForm. The chain
 * ends in finish, reached on errors as well as on success, so a failed step does not hold the
 * player on this screen. Each callback holds a Ref and stops quietly if the component is gone.
 */
#include "game/ads/google_ump_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/platform/advertising_sdk.h"
#include "engine/platform/platform_services.h"
#include "engine/ui/ui_text.h"

namespace {
engine::AdvertisingSdk& sdkOf(engine::Component& c) {
    return engine::PlatformServices::of(*c.world()).ads();
}
}  // namespace

void GoogleUmpManager::onFirstFrame() {
    // Hidden until finish switches it back on, so the player cannot move on in the middle of the
    // flow.
    if (auto* b = ContinueButton.get()) b->setActive(false);
    show("Checking your privacy choices...");
    engine::Ref<GoogleUmpManager> self(this);
    sdkOf(*this).requestConsentInfoUpdate([self](const engine::AdError* error) {
        if (auto* m = self.get()) m->infoUpdated(error);
    });
}

void GoogleUmpManager::infoUpdated(const engine::AdError* error) {
    if (error) {
        engine::Log::info("Consent information update failed: {0}", error->message);
        finish("Your privacy choices could not be checked now.");
        return;
    }
    engine::AdvertisingSdk& sdk = sdkOf(*this);
    if (sdk.isConsentFormAvailable()) {
        loadForm();
        return;
    }
    // With no form to load the flow ends here; the consent status only picks the wording.
    finish(sdk.consentStatus() == engine::ConsentStatus::Obtained
               ? "Thank you: your privacy choices are saved."
               : "No consent is needed on this device.");
}

void GoogleUmpManager::loadForm() {
    engine::Ref<GoogleUmpManager> self(this);
    sdkOf(*this).loadConsentForm([self](const engine::AdError* error) {
        if (auto* m = self.get()) m->formLoaded(error);
    });
}

void GoogleUmpManager::formLoaded(const engine::AdError* error) {
    if (error) {
        engine::Log::info("Consent form failed to load: {0}", error->message);
        finish("The privacy form is not available now.");
        return;
    }
    engine::AdvertisingSdk& sdk = sdkOf(*this);
    // This check is what ends the loop. After a first form, formLoaded runs again: if consent is
    // now obtained the flow finishes, and if it is still required the form is shown once more and
    // formsShown_ becomes 2.
    if (sdk.consentStatus() != engine::ConsentStatus::Required) {
        finish("Thank you: your privacy choices are saved.");
        return;
    }
    ++formsShown_;
    show("Please make your privacy choices.");
    engine::Ref<GoogleUmpManager> self(this);
    sdk.showConsentForm([self](const engine::AdError* dismissError) {
        auto* m = self.get();
        if (!m) return;
        // An error on dismissal is only logged; the reload below and the status check after it
        // decide what happens next.
        if (dismissError) engine::Log::info("Consent form: {0}", dismissError->message);
        // Load it again: the player may open it later to change their mind.
        m->loadForm();
    });
}

void GoogleUmpManager::finish(const std::string& status) {
    finished_ = true;
    show(status);
    if (auto* b = ContinueButton.get()) b->setActive(true);
}

void GoogleUmpManager::show(const std::string& status) {
    if (auto* t = StatusText.get()) t->setText(status);
}

void GoogleUmpManager::reflect(engine::Reflector& r) {
    r("StatusText", StatusText);
    r("ContinueButton", ContinueButton);
}
