#include "kit/player/quality_switch.h"

#include "engine/core/prefs.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/ui/ui_text.h"
#include "kit/core/extensions.h"
#include "kit/player/display_settings.h"

#include <fmt/format.h>

#include <algorithm>

namespace Torvek {

namespace {
constexpr const char* kQualityKey = "Quality";
}

int QualitySwitch::QualityIndex() const {
    if (!engine::Prefs::HasKey(kQualityKey)) return DisplaySettings::of(*world()).qualityLevel();
    return engine::Prefs::GetInt(kQualityKey);
}

void QualitySwitch::SetQualityIndex(int value) {
    engine::Prefs::SetInt(kQualityKey, value);
}

void QualitySwitch::ApplyStartingLevel(engine::World& world, int deviceDefault) {
    const bool stored = engine::Prefs::HasKey(kQualityKey);
    DisplaySettings& d = DisplaySettings::of(world);
    d.setQualityLevel(stored ? engine::Prefs::GetInt(kQualityKey) : deviceDefault);
}

void QualitySwitch::onFirstFrame() {
    // A stored level beyond the list (a build with fewer levels) is clamped
    // by the settings, and the label names the level actually in use.
    DisplaySettings::of(*world()).setQualityLevel(QualityIndex());
    UpdateLabel();
}

void QualitySwitch::onPointerClick(const engine::PointerEvent&) {
    DisplaySettings& d = DisplaySettings::of(*world());
    const int last = d.qualityLevelCount() - 1;
    // An out-of-range stored level counts as the clamped level now in use.
    const int current = std::clamp(QualityIndex(), 0, std::max(last, 0));
    SetQualityIndex(MathExtentions::Repeat(current + 1, 0, last));
    d.setQualityLevel(QualityIndex());
    UpdateLabel();
}

void QualitySwitch::UpdateLabel() {
    DisplaySettings& d = DisplaySettings::of(*world());
    if (auto* t = CurrentFpsText.get())
        t->setText(fmt::format("Quality: {0}", d.qualityLevelName(d.qualityLevel())));
}

void QualitySwitch::reflect(engine::Reflector& r) {
    r("CurrentFpsText", CurrentFpsText);
}

}  // namespace Torvek
