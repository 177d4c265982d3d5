/*
 * Finds the links asset by name and passes a chosen link to the platform, logging an error when
 * the asset or the link is missing.
 */
#include "game/flow/store_links.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/resources.h"
#include "engine/platform/platform_services.h"

void StoreLinks::reflect(engine::Reflector& r) {
    r("storePage", storePage);
    r("rateLink", rateLink);
    r("moreGames", moreGames);
    r("privacyPolicy", privacyPolicy);
}

StoreLinks* StoreLinks::Get() {
    std::string why;
    // The cast gives null both for a null result and for an asset of another class, so both are
    // logged below.
    auto* s = dynamic_cast<StoreLinks*>(engine::Resources::loadAsset(kAssetName, why));
    if (!s) engine::Log::error("[StoreLinks] {0} asset missing: {1}", kAssetName, why);
    return s;
}

void StoreLinks::Open(engine::World& world, const std::string& link, const char* what) {
    if (link.empty()) {
        engine::Log::error("[StoreLinks] No link set for {0}", what);
        return;
    }
    engine::PlatformServices::of(world).openLink(link);
}
