/*
 * Holds a value within 0..1 and pushes it to the fill image, the fill rect, or both if both are
 * set.
 */
#include "engine/ui/ui_progress_bar.h"

#include "engine/core/reflect.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"

#include <algorithm>
#include <cmath>

namespace engine {

void UIProgressBar::setValue(float v) {
    // The finite test comes first because clamp would let NaN through; infinity also becomes 0,
    // not 1.
    v = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    bool changed = v != value_;
    value_ = v;
    apply();
    if (changed) onValueChanged.invoke(value_);
}

void UIProgressBar::apply() {
    if (UIImage* img = fillImage.get()) img->setFillAmount(value_);
    if (RectTransform* rt = fillRect.get()) {
        rt->setAnchorMax({value_, rt->anchorMax().y});
    }
}

void UIProgressBar::onFirstFrame() {
    // Loading stores the value without applying it, so the first frame does.
    apply();
}

void UIProgressBar::reflect(Reflector& r) {
    r("fillImage", fillImage);
    r("fillRect", fillRect);
    r("value", value_);
    if (r.loading()) value_ = std::isfinite(value_) ? std::clamp(value_, 0.0f, 1.0f) : 0.0f;
}

}  // namespace engine
