#pragma once
// The root of the player's rig: binds every listed player-side component
// (driver input, chase camera, dashboard) to one vehicle in one call. When
// the vehicle is missing the whole rig removes itself.

#include "engine/core/object.h"
#include "kit/player/initialize_player.h"

#include <vector>

namespace Torvek {

class PlayerController : public InitializePlayer {
public:
    std::vector<engine::Ref<InitializePlayer>> InitializeObjects;  ///< bound in list order

    bool Initialize(VehicleController* vehicle) override;
    void reflect(engine::Reflector& r) override;
};

}  // namespace Torvek
