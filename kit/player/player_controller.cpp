/*
 * Binds itself to the vehicle first and, only if that succeeds, hands the same vehicle to the
 * listed components.
 */
#include "kit/player/player_controller.h"

#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace Torvek {

bool PlayerController::Initialize(VehicleController* vehicle) {
    if (!InitializePlayer::Initialize(vehicle)) {
        if (engine::World* w = world()) w->destroy(&gameObject());
        return false;
    }
    for (const auto& entry : InitializeObjects) {
        // Empty entries are skipped, and a listed component's result is ignored, so its failure
        // does not fail the rig.
        InitializePlayer* p = entry.get();
        // Listing the controller itself would recurse for ever.
        if (p && p != this) p->Initialize(vehicle);
    }
    return true;
}

void PlayerController::reflect(engine::Reflector& r) {
    InitializePlayer::reflect(r);
    r("InitializeObjects", InitializeObjects);
}

}  // namespace Torvek
