/*
 * Gives each reachability value a fixed name; a value outside the enum reads as not reachable.
 */
#include "engine/platform/network_reachability.h"

namespace engine {

std::string_view reachabilityName(Reachability r) {
    switch (r) {
        case Reachability::NotReachable:
            return "NotReachable";
        case Reachability::ViaCarrierData:
            return "ReachableViaCarrierDataNetwork";
        case Reachability::ViaLocalAreaNetwork:
            return "ReachableViaLocalAreaNetwork";
    }
    return "NotReachable";
}

}  // namespace engine
