#pragma once
// Whether the device has a network, as the operating system reports it:
// by carrier data, by a local network, or not at all. Only a report, never
// a probe: the game asks at scene start and when the player tries again.

#include <string_view>

namespace engine {

enum class Reachability { NotReachable, ViaCarrierData, ViaLocalAreaNetwork };

std::string_view reachabilityName(Reachability r);

class NetworkReachability {
public:
    virtual ~NetworkReachability() = default;
    virtual Reachability reachability() const = 0;
    bool reachable() const { return reachability() != Reachability::NotReachable; }
};

/// A desktop is on a local network unless told it is offline (--offline).
class DesktopNetworkReachability : public NetworkReachability {
public:
    explicit DesktopNetworkReachability(bool offline = false) : offline_(offline) {}
    void setOffline(bool offline) { offline_ = offline; }
    bool offline() const { return offline_; }
    Reachability reachability() const override {
        return offline_ ? Reachability::NotReachable : Reachability::ViaLocalAreaNetwork;
    }

private:
    bool offline_;
};

}  // namespace engine
