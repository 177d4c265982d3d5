/*
 * Logs clicks, axis changes and button presses together with the frame count. Clicks arrive
 * through a subscription made on creation and dropped on removal, while axes and buttons are
 * polled every frame.
 */
#include "engine/platform/input_probe.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/ui_button.h"

#include <cmath>

namespace engine {

// Climbs to the root, putting each parent's name and a slash in front.
std::string InputProbe::path() const {
    std::string p = gameObject().name();
    for (Transform* t = transform().parent(); t; t = t->parent())
        p.insert(0, "/").insert(0, t->gameObject().name());
    return p;
}

void InputProbe::onCreated() {
    reported_.assign(axes.size(), 0.0f);
    if (auto* b = gameObject().getComponent<UIButton>()) {
        button_ = b;
        click_ = b->onClick.subscribe([this] {
            Log::info("[InputProbe] {0} clicked at frame {1}", path(), world()->time().frameCount);
        });
    }
}

void InputProbe::onRemoved() {
    if (UIButton* b = button_.get()) b->onClick.unsubscribe(click_);
}

void InputProbe::onFrame() {
    Input& input = Input::of(*world());
    const uint64_t frame = world()->time().frameCount;
    // The axis list may have changed size since the last frame; new entries start from 0.
    reported_.resize(axes.size(), 0.0f);
    for (size_t i = 0; i < axes.size(); ++i) {
        const float v = input.getAxis(axes[i]);
        const float last = reported_[i];
        const bool end = (v == 0.0f || std::fabs(v) == 1.0f) && v != last;
        // The distance is from the last logged value, not the last frame's, so slow drift adds up:
        // with a step of 0.25, 0.1 and 0.2 are skipped and 0.3 is logged. Reaching 1 from 0.9 is
        // logged although it moved only 0.1.
        if (std::fabs(v - last) < axisStep && !end) continue;
        reported_[i] = v;
        Log::info("[InputProbe] axis {0} = {1:.2f} at frame {2}", axes[i], v, frame);
    }
    for (const std::string& name : buttons) {
        if (input.getButtonDown(name))
            Log::info("[InputProbe] button {0} down at frame {1}", name, frame);
        if (input.getButtonUp(name))
            Log::info("[InputProbe] button {0} up at frame {1}", name, frame);
    }
}

void InputProbe::reflect(Reflector& r) {
    r("axes", axes);
    r("buttons", buttons);
    r("axisStep", axisStep);
}

}  // namespace engine
