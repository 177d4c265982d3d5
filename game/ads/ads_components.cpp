/*
 * Makes the advertising components creatable by name and lists which of their methods scene data
 * may call. A SceneCall finds its method through this same registry, so the strings must match
 * what scenes store.
 */
#include "game/ads/ads_components.h"

#include "engine/core/component_registry.h"
#include "engine/core/resources.h"
#include "game/ads/ad_settings.h"
#include "game/ads/google_admob_controller.h"
#include "game/ads/google_ump_manager.h"

void registerAdsComponents() {
    auto& r = engine::ComponentRegistry::instance();
    r.add<GoogleAdMobController>("GoogleAdMobController");
    // A method left out here cannot be reached from a SceneEvent, however public it is.
    r.addMethod<GoogleAdMobController>("LoadUmpScene", &GoogleAdMobController::LoadUmpScene);
    r.addMethod<GoogleAdMobController>("ShowInterstitialAd",
                                       &GoogleAdMobController::ShowInterstitialAd);
    r.addMethod<GoogleAdMobController>("RequestAndLoadInterstitialAd",
                                       &GoogleAdMobController::RequestAndLoadInterstitialAd);
    r.addMethod<GoogleAdMobController>("DestroyInterstitialAd",
                                       &GoogleAdMobController::DestroyInterstitialAd);
    r.add<GoogleUmpManager>("GoogleUmpManager");
    engine::Resources::registerAssetType<AdSettings>("AdSettings");
}
