/*
 * Links the kit's display settings to the engine: one function reads them for the game loop, the
 * other sets the starting quality from the device's traits.
 */
#include "display_controls.h"

#include "engine/render/device_quality.h"
#include "kit/player/display_settings.h"
#include "kit/player/quality_switch.h"

engine::LoopControls displayControls(engine::World& world) {
    const Torvek::DisplaySettings& d = Torvek::DisplaySettings::of(world);
    return {d.targetFrameRate(), d.qualityLevel(), d.keepScreenOn()};
}

void applyStartingQuality(engine::World& world, const engine::DeviceTraits& device) {
    Torvek::QualitySwitch::ApplyStartingLevel(world, engine::defaultQualityIndex(device));
}
