#pragma once
// Everything a shipped car template carries (physics, meshes, lamps, sound and
// effects), registered once so a test can spawn the real cars.

#include "engine/audio/audio_clip_asset.h"
#include "engine/audio/audio_components.h"
#include "engine/physics/physics_components.h"
#include "engine/render/render_components.h"
#include "kit/core/settings.h"
#include "kit/presentation/display_components.h"
#include "kit/presentation/vehicle_effects_components.h"
#include "kit/vehicle/vehicle_components.h"

namespace vehicle_test {

inline void registerCarTemplateComponents() {
    static const bool registered = [] {
        engine::registerPhysicsComponents();
        engine::registerRenderComponents();
        engine::registerAudioComponents();
        engine::registerDefaultClips(1);
        Torvek::GameBalance::registerSettingsAssets();
        Torvek::registerVehicleComponents();
        Torvek::registerDisplayComponents();
        Torvek::registerVehicleEffectsComponents();
        return true;
    }();
    (void)registered;
}

}  // namespace vehicle_test
