/*
 * Projects this object through the main camera by hand in onFrameEnd, and takes the label's place,
 * scale and visibility from that one camera-space point.
 */
#include "kit/presentation/world_label.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

namespace Torvek {

namespace {
// Neighbouring scales differ by a factor of 2^(1/4), about 1.19.
constexpr float kScaleStepsPerOctave = 4;
}

void WorldLabel::onFrameEnd() {
    engine::RectTransform* label = Label.get();
    engine::World* w = world();
    if (!label || !w) return;
    engine::Camera* cam = engine::Camera::main(*w);
    engine::Canvas* canvas = label->canvas();
    bool show = false;
    if (cam && canvas) {
        const engine::Transform& view = cam->transform();
        const engine::Vec3 p =
            engine::rot::inverse(view.rotation()) * (transform().position() - view.position());
        const engine::Vec2 size = canvas->canvasSize();
        // Checked before the divisions below: p.z must be positive and the canvas must have a
        // height.
        if (p.z > cam->nearClip && p.z < MaxDistance && size.y > 0) {
            const float tanHalf = std::tan(glm::radians(cam->fieldOfView) * 0.5f);
            const float aspect = size.x / size.y;
            const engine::Vec2 ndc(p.x / (p.z * tanHalf * aspect), p.y / (p.z * tanHalf));
            // ndc runs from -1 to 1, so 0.5 across a canvas 1920 wide is 480 to the right of its
            // centre.
            label->setAnchoredPosition(ndc * size * 0.5f);
            // Quarter-octave steps: every text size is baked into the glyph
            // atlas, so a smooth scale would fill it.
            float s = std::clamp(ReferenceDistance / p.z, MinScale, MaxScale);
            // At 50 m with a reference of 20 the scale 0.4 becomes 2^-1.25, about 0.42. Rounding
            // follows the clamp, so a limit of 1.4 ends up as 1.414.
            s = std::exp2(std::round(std::log2(s) * kScaleStepsPerOctave) / kScaleStepsPerOctave);
            label->setLocalScale(engine::Vec3(s, s, 1));
            // The margin past 1 keeps a label whose centre has just left the screen from vanishing
            // while its edge still shows.
            show = std::abs(ndc.x) < 1.5f && std::abs(ndc.y) < 1.5f;
        }
    }
    // Also compares the real state, in case something else switched the label.
    if (show != shown_ || label->gameObject().activeSelf() != show) {
        shown_ = show;
        label->gameObject().setActive(show);
    }
}

void WorldLabel::reflect(engine::Reflector& r) {
    r("Label", Label);
    r("ReferenceDistance", ReferenceDistance);
    r("MinScale", MinScale);
    r("MaxScale", MaxScale);
    r("MaxDistance", MaxDistance);
}

}  // namespace Torvek
