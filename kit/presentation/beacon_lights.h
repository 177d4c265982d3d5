#pragma once
// A roof light bar: the lamps under this object flash in two groups, the
// left-hand ones while the right-hand ones are dark and the other way round,
// for as long as it is flashing. The lamps are ordinary breakable lamps; the
// car's own lighting leaves them alone, and a broken one stays dark.

#include "engine/core/component.h"
#include "engine/core/object.h"

#include <vector>

namespace Torvek {

class LightObject;

class BeaconLights : public engine::Component {
public:
    float HalfPeriod = 0.25f;  ///< s one group stays lit before the other takes over
    bool FlashOnStart = true;  ///< flashing from the first frame

    bool IsFlashing() const { return flashing_; }
    /// Starts or stops the flashing; stopped, every lamp goes dark.
    void SetFlashing(bool value);
    /// The group lit now: 0 the left-hand lamps, 1 the right-hand ones.
    int LitGroup() const { return group_; }
    const std::vector<engine::Ref<LightObject>>& Lamps(int group) const { return lamps_[group]; }

    void onFirstFrame() override;
    void onFrame() override;
    void reflect(engine::Reflector& r) override;

private:
    void Show();

    std::vector<engine::Ref<LightObject>> lamps_[2];
    bool flashing_ = false;
    bool started_ = false;
    int group_ = 0;
    float timer_ = 0;
};

}  // namespace Torvek
