#pragma once
// A bar showing a value from 0 to 1: through a filled image's fill amount,
// or by stretching a fill rect's right anchor to the value.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine {

class UIImage;
class RectTransform;

class UIProgressBar : public Component {
public:
    Ref<UIImage> fillImage;       ///< set its fill amount, or
    Ref<RectTransform> fillRect;  ///< set its anchorMax.x

    float value() const { return value_; }
    /// Clamped to 0..1; a value that is not a number counts as 0.
    void setValue(float v);
    Event<float> onValueChanged;

    void onFirstFrame() override;
    void reflect(Reflector& r) override;

private:
    void apply();
    float value_ = 0;
};

}  // namespace engine
