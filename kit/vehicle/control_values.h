#pragma once
// A control source is code the car does not own: one NaN or infinite value
// would run through the engine speed and the wheels into the body, and stay
// there. The car reads every control value through SafeControlValue.

#include <algorithm>
#include <cmath>

namespace Torvek {

/// A non-finite value counts as no input; others are held to −1..1, the
/// widest range any of the control values has.
inline float SafeControlValue(float v) {
    return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}

}  // namespace Torvek
