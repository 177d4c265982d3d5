#pragma once
// Celebration: anything crossing the volume lights every effect listed.

#include "engine/core/component.h"
#include "engine/core/object.h"

#include <vector>

class WinCrackerScript : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> WinCrackerParticle;

    void onVolumeEntered(engine::Collider& other) override;
    void reflect(engine::Reflector& r) override;
};
