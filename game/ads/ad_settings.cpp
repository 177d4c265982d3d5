/*
 * Finds the advertising settings by asset name and binds their one field.
 */
#include "game/ads/ad_settings.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/resources.h"

void AdSettings::reflect(engine::Reflector& r) {
    r("interstitialAdUnitId", interstitialAdUnitId);
}

AdSettings* AdSettings::Get() {
    std::string why;
    // The cast makes an asset of another type count as missing too.
    auto* s = dynamic_cast<AdSettings*>(engine::Resources::loadAsset(kAssetName, why));
    if (!s) engine::Log::error("[AdSettings] {0} asset missing: {1}", kAssetName, why);
    return s;
}
