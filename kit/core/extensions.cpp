/*
 * Small stateless helpers for numbers, smoothing, layer masks and scene objects; those that take
 * an object pointer do nothing on null.
 */
#include "kit/core/extensions.h"

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

#include <cmath>
#include <cstdlib>

// Steps by whole spans, so the cost grows with the distance from the range: in 0..4 the span is 5,
// 7 becomes 2 and -1 becomes 4.
int MathExtentions::Repeat(int value, int minValue, int maxValue) {
    const int span = maxValue - minValue + 1;
    if (span <= 0) return minValue;  // an empty range would never end
    while (value < minValue) value += span;
    while (value > maxValue) value -= span;
    return value;
}

float MathExtentions::Abs(float value) {
    return std::fabs(value);
}
int MathExtentions::Abs(int value) {
    return std::abs(value);
}

float MathExtentions::AbsClamp(float value) {
    return std::fmin(std::fabs(value), 1.0f);
}

int MathExtentions::ToInt(float value) {
    float r = std::round(value);  // ties away from zero
    // 2.5 gives 2 and 3.5 gives 4; -2.5 floors to -3, which is odd, so it goes up to -2.
    if (std::fabs(value - std::trunc(value)) == 0.5f) {
        // A tie: take the even neighbour.
        float down = std::floor(value);
        r = std::fmod(down, 2.0f) == 0.0f ? down : down + 1.0f;
    }
    return static_cast<int>(r);
}

engine::Vec3 VectorExtentions::SuperSmoothLerp(const engine::Vec3& currentPos,
                                               const engine::Vec3& targetOldPos,
                                               const engine::Vec3& targetCurrentPos, float time,
                                               float speed) {
    // Closed-form chase of a target in steady motion, where f is the lag it settles to. From 0,
    // with the target going 0 to 1 and k = 1, the result is 1 - 1 + 1 * exp(-1), about 0.37.
    const float k = time * speed;
    const engine::Vec3 f = (targetCurrentPos - targetOldPos) / k;
    return targetCurrentPos - f + (currentPos - targetOldPos + f) * std::exp(-k);
}

bool MaskExtentions::LayerInMask(engine::LayerMask mask, int layer) {
    // The second modulo is for negative layers, as % keeps the sign: -1 becomes 31.
    int bit = ((layer % 32) + 32) % 32;
    return (mask.value >> bit) & 1u;
}

void OtherExtentions::SetActive(engine::Component* obj, bool value) {
    if (obj) obj->gameObject().setActive(value);
}

void OtherExtentions::SetLayerRecursively(engine::GameObject* obj, int layer) {
    if (!obj) return;
    obj->setLayer(layer);
    for (engine::Transform* c : obj->transform().children())
        SetLayerRecursively(&c->gameObject(), layer);
}

void TransformExtensions::SetAnchoredY(engine::RectTransform* rectTransform, float y) {
    if (rectTransform) rectTransform->setAnchoredY(y);
}
