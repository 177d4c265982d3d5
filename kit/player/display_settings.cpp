/*
 * Holds one world's display values and raises `changed` when a setter really alters one, so
 * repeating a call does not disturb the listeners. Each value is stored before the event goes out,
 * so a listener that reads it back sees the new one.
 */
#include "kit/player/display_settings.h"

#include "engine/core/world.h"
#include "engine/render/quality_level.h"

#include <algorithm>

namespace Torvek {

DisplaySettings::DisplaySettings() : qualityLevel_(engine::kDefaultQualityIndex) {}

DisplaySettings& DisplaySettings::of(engine::World& world) {
    if (auto* s = world.system<DisplaySettings>()) return *s;
    return world.addSystem<DisplaySettings>();
}

void DisplaySettings::setTargetFrameRate(int fps) {
    if (fps == targetFrameRate_) return;
    targetFrameRate_ = fps;
    changed.invoke();
}

int DisplaySettings::qualityLevelCount() const {
    return static_cast<int>(engine::qualityLevels().size());
}

std::string_view DisplaySettings::qualityLevelName(int index) const {
    auto levels = engine::qualityLevels();
    if (index < 0 || index >= static_cast<int>(levels.size())) return {};
    return levels[static_cast<size_t>(index)].name;
}

void DisplaySettings::setQualityLevel(int index) {
    // The inner max keeps the upper bound at 0 for an empty list, as std::clamp needs its bounds
    // in order.
    index = std::clamp(index, 0, std::max(qualityLevelCount() - 1, 0));
    if (index == qualityLevel_) return;
    qualityLevel_ = index;
    changed.invoke();
}

void DisplaySettings::setKeepScreenOn(bool keepOn) {
    if (keepOn == keepScreenOn_) return;
    keepScreenOn_ = keepOn;
    changed.invoke();
}

}  // namespace Torvek
