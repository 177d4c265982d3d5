/*
 * Owns one world's platform services, starting with desktop implementations that the setters can
 * replace. Setters ignore null, so the accessors have an object to return. Each frame the
 * advertising SDK advances first and the queued calls run after it.
 */
#include "engine/platform/platform_services.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/desktop_advertising_sdk.h"
#include "engine/platform/network_reachability.h"
#include "engine/platform/share_sheet.h"
#include "engine/platform/window.h"

namespace engine {

PlatformServices::PlatformServices(World& world)
    : world_(world),
      network_(std::make_unique<DesktopNetworkReachability>()),
      share_(std::make_unique<DesktopShareSheet>()) {
    // The network is looked up at each call, so one swapped in later is seen without rebuilding
    // the SDK.
    ads_ = std::make_unique<DesktopAdvertisingSdk>(world, queue_, DesktopAdSettings{},
                                                   [this] { return network_->reachable(); });
}

PlatformServices::~PlatformServices() = default;

PlatformServices& PlatformServices::of(World& world) {
    if (PlatformServices* p = world.system<PlatformServices>()) return *p;
    return world.addSystem<PlatformServices>(world);
}

void PlatformServices::setNetwork(std::unique_ptr<NetworkReachability> network) {
    if (network) network_ = std::move(network);
}

void PlatformServices::setShareSheet(std::unique_ptr<ShareSheet> share) {
    if (share) share_ = std::move(share);
}

void PlatformServices::setAds(std::unique_ptr<AdvertisingSdk> ads) {
    if (ads) ads_ = std::move(ads);
}

void PlatformServices::setOffline(bool offline) {
    // Replaces whatever network was set before, also one given to setNetwork.
    network_ = std::make_unique<DesktopNetworkReachability>(offline);
}

void PlatformServices::setHandheld(bool handheld) {
    handheld_ = handheld;
    Input::of(world_).setMobilePlatform(handheld);
}

bool PlatformServices::openLink(const std::string& url) {
    lastLink_ = url;
    Log::info("Opening link {0}", url);
    return linkOpener_ ? linkOpener_(url) : platform::openUrl(url);
}

void PlatformServices::beginFrame(World&) {
    // Updating before draining lets reports posted by this update run in the same frame.
    ads_->update();
    queue_.drain();
}

}  // namespace engine
