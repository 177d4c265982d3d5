#pragma once
// Shows a screen label at its object's place in the world: each frame the
// label (an element of a screen canvas, anchored at the canvas centre) is
// moved to where the main camera sees this object, scaled down with
// distance, and hidden behind the camera or beyond MaxDistance. Level hints
// use it to float over the road.

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class RectTransform;
}

namespace Torvek {

class WorldLabel : public engine::Component {
public:
    engine::Ref<engine::RectTransform> Label;
    float ReferenceDistance = 20;  ///< m at which the label shows at its authored size
    float MinScale = 0.35f;        ///< smallest scale, far away
    float MaxScale = 1.4f;         ///< largest scale, close up
    float MaxDistance = 250;       ///< m beyond which the label is hidden

    /// The label is on the screen now.
    bool Shown() const { return shown_; }

    void onFrameEnd() override;
    void reflect(engine::Reflector& r) override;

private:
    bool shown_ = false;
};

}  // namespace Torvek
