#pragma once
// Everything a shipped car template carries (physics, meshes, lamps, sound and
// effects), registered once so a test can spawn the real cars.

#include "engine/physics/physics_components.h"
#include "engine/render/render_components.h"
#include "kit/core/settings.h"
#include "kit/presentation/display_components.h"
#include "kit/vehicle/vehicle_components.h"

namespace vehicle_test {

inline void registerCarTemplateComponents() {
    static const bool registered = [] {
        engine::registerPhysicsComponents();
        engine::registerRenderComponents();
        Torvek::GameBalance::registerSettingsAssets();
        Torvek::registerVehicleComponents();
        Torvek::registerDisplayComponents();
        return true;
    }();
    (void)registered;
}

}  // namespace vehicle_test
