#include "display_controls.h"

#include "kit/player/display_settings.h"

engine::LoopControls displayControls(engine::World& world) {
    const Torvek::DisplaySettings& d = Torvek::DisplaySettings::of(world);
    return {d.targetFrameRate(), d.qualityLevel(), d.keepScreenOn()};
}
