#pragma once
// The operating system's services the game calls on, one set per world:
// network reachability, the share sheet, the advertising SDK, and whether
// the device is a handheld. Each sits behind an interface; the desktop
// implementations are made on first use and a phone backend (or a test)
// swaps in its own.
//
// Each frame, before the components' hooks, the advertising SDK is advanced
// and whatever other threads posted to the main-thread queue is run, so SDK
// reports reach game code on the main thread at a fixed point of the frame.

#include "engine/core/world_system.h"
#include "engine/platform/main_thread_queue.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

class AdvertisingSdk;
class NetworkReachability;
class ShareSheet;
class World;

class PlatformServices : public WorldSystem {
public:
    explicit PlatformServices(World& world);
    ~PlatformServices() override;

    /// The world's services, made with the desktop implementations on first use.
    static PlatformServices& of(World& world);

    NetworkReachability& network() { return *network_; }
    ShareSheet& shareSheet() { return *share_; }
    AdvertisingSdk& ads() { return *ads_; }
    MainThreadQueue& mainThread() { return queue_; }

    void setNetwork(std::unique_ptr<NetworkReachability> network);
    void setShareSheet(std::unique_ptr<ShareSheet> share);
    void setAds(std::unique_ptr<AdvertisingSdk> ads);

    /// --offline: the desktop network reports "not reachable".
    void setOffline(bool offline);
    /// --mobile: the device counts as a handheld and the mouse plays a finger.
    void setHandheld(bool handheld);
    bool handheld() const { return handheld_; }

    /// Opens a web link through the opener (by default the system browser;
    /// headless runs and tests install one that only records). The last link
    /// asked for is kept for tests and the log says which one it was.
    using LinkOpener = std::function<bool(const std::string&)>;
    bool openLink(const std::string& url);
    void setLinkOpener(LinkOpener opener) { linkOpener_ = std::move(opener); }
    const std::string& lastLink() const { return lastLink_; }

    /// The game asks to end; the game loop stops after the current frame.
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    void beginFrame(World& world) override;

private:
    World& world_;
    MainThreadQueue queue_;
    std::unique_ptr<NetworkReachability> network_;
    std::unique_ptr<ShareSheet> share_;
    std::unique_ptr<AdvertisingSdk> ads_;
    bool handheld_ = false;
    LinkOpener linkOpener_;
    std::string lastLink_;
    bool quitRequested_ = false;
};

}  // namespace engine
