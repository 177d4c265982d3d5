/*
 * Registers the engine's and the kit's component types, the settings assets and the default clips
 * in one call, which does its work a single time however often it is made.
 */
#include "kit/setup/kit_components.h"

#include "engine/audio/audio_clip_asset.h"
#include "engine/audio/audio_components.h"
#include "engine/physics/physics_components.h"
#include "engine/render/render_components.h"
#include "engine/ui/ui_components.h"
#include "kit/ai/ai_components.h"
#include "kit/core/settings.h"
#include "kit/player/player_components.h"
#include "kit/presentation/display_components.h"
#include "kit/presentation/vehicle_effects_components.h"
#include "kit/vehicle/vehicle_components.h"

#include <mutex>

namespace Torvek {

void registerKitComponents() {
    static std::once_flag once;
    // Callers on other threads wait here until the first run has finished, so the types are
    // registered by the time any call returns. If the list throws, the flag stays unset and the
    // next call runs it again from the top.
    std::call_once(once, [] {
        engine::registerPhysicsComponents();
        engine::registerRenderComponents();
        engine::registerAudioComponents();
        engine::registerUiComponents();
        GameBalance::registerSettingsAssets();
        registerVehicleComponents();
        registerAiComponents();
        registerPlayerComponents();
        registerDisplayComponents();
        registerVehicleEffectsComponents();
        // No sound files ship: the clips are made before any template or
        // settings asset that names them is read.
        engine::registerDefaultClips(1);
    });
}

}  // namespace Torvek
