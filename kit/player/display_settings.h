#pragma once
// The frame-rate cap, the graphics quality level and the screen-sleep flag as
// the running game sets them. One per world; the app applies the values to
// its loop and renderer (read them, or subscribe to `changed`). Quality
// levels are the renderer's named presets.

#include "engine/core/event.h"
#include "engine/core/world_system.h"

#include <string_view>

namespace engine {
class World;
}

namespace Torvek {

class DisplaySettings : public engine::WorldSystem {
public:
    DisplaySettings();

    /// The world's settings, made on first use.
    static DisplaySettings& of(engine::World& world);

    int targetFrameRate() const { return targetFrameRate_; }  ///< frames per second
    void setTargetFrameRate(int fps);

    int qualityLevelCount() const;
    /// The level's name; empty outside the list.
    std::string_view qualityLevelName(int index) const;
    int qualityLevel() const { return qualityLevel_; }
    /// Clamped to the list of levels.
    void setQualityLevel(int index);

    bool keepScreenOn() const { return keepScreenOn_; }
    void setKeepScreenOn(bool keepOn);

    /// Raised after any of the three values changed.
    engine::Event<> changed;

private:
    int targetFrameRate_ = 60;
    int qualityLevel_;
    bool keepScreenOn_ = false;
};

}  // namespace Torvek
