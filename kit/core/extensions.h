#pragma once
// Helpers the kit calls everywhere; they sit in the global namespace beside
// the game's scene scripts.

#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/core/math.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

struct MathExtentions {
    /// Wraps into min..max inclusive; needs max >= min.
    static int Repeat(int value, int minValue, int maxValue);
    static float Abs(float value);
    static int Abs(int value);
    /// 0..1; not a number reads as 1. The same as std::fmin(value, 1) above 0,
    /// without the library call.
    static float Clamp(float value) { return value < 0.0f ? 0.0f : (value < 1.0f ? value : 1.0f); }
    static float Clamp(float value, float minValue, float maxValue) {
        return value < minValue ? minValue : std::fmin(value, maxValue);
    }
    /// The smaller of |value| and 1.
    static float AbsClamp(float value);
    /// Nearest integer, a tie going to the even neighbour.
    static int ToInt(float value);
};

struct VectorExtentions {
    static engine::Vec3 ZeroHeight(const engine::Vec3& v) { return {v.x, 0.0f, v.z}; }
    /// Follows a moving target, carrying the target's own motion over the
    /// step; needs time × speed ≠ 0.
    static engine::Vec3 SuperSmoothLerp(const engine::Vec3& currentPos,
                                        const engine::Vec3& targetOldPos,
                                        const engine::Vec3& targetCurrentPos, float time,
                                        float speed);
};

struct MaskExtentions {
    /// Bit (layer mod 32) of the mask.
    static bool LayerInMask(engine::LayerMask mask, int layer);
};

struct OtherExtentions {
    static void SetActive(engine::Component* obj, bool value);
    static void SetLayerRecursively(engine::GameObject* obj, int layer);
};

struct ArrayExtentions {
    /// A new list one longer, the old items in order and `item` last.
    template <class T>
    static std::vector<T> Add(const std::vector<T>* array, const T& item) {
        std::vector<T> out;
        if (array) {
            out.reserve(array->size() + 1);
            out = *array;
        }
        out.push_back(item);
        return out;
    }
    template <class T>
    static std::vector<T> Add(const std::vector<T>& array, const T& item) {
        return Add(&array, item);
    }
};

struct TransformExtensions {
    /// Sets the y of a UI element's anchored position, keeping its x.
    static void SetAnchoredY(engine::RectTransform* rectTransform, float y);
};
