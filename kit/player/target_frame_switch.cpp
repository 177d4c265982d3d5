/*
 * The cap lives in DisplaySettings and not in this component; both the first frame and a click
 * write it there, then rebuild the label from the value read back.
 */
#include "kit/player/target_frame_switch.h"

#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/ui_text.h"
#include "kit/player/display_settings.h"

#include <fmt/format.h>

namespace Torvek {

void TargetFrameSwitch::onFirstFrame() {
    engine::World& w = *world();
    DisplaySettings::of(w).setTargetFrameRate(engine::Input::of(w).isMobilePlatform() ? 30 : 60);
    UpdateLabel();
}

void TargetFrameSwitch::onPointerClick(const engine::PointerEvent&) {
    DisplaySettings& d = DisplaySettings::of(*world());
    // Only 60 leads to 30; any other cap, say 120 set elsewhere, goes to 60.
    d.setTargetFrameRate(d.targetFrameRate() == 60 ? 30 : 60);
    UpdateLabel();
}

void TargetFrameSwitch::UpdateLabel() {
    if (auto* t = CurrentFpsText.get())
        t->setText(fmt::format("Max FPS: {0}", DisplaySettings::of(*world()).targetFrameRate()));
}

void TargetFrameSwitch::reflect(engine::Reflector& r) {
    r("CurrentFpsText", CurrentFpsText);
}

}  // namespace Torvek
