#include "engine/core/curve.h"

#include <algorithm>

namespace engine {

Curve::Curve(std::initializer_list<Keyframe> keys) : keys_(keys) {
    sort();
}

Curve Curve::constant(float value) {
    return Curve{{0, value, 0, 0}, {1, value, 0, 0}};
}

Curve Curve::linear(float t0, float v0, float t1, float v1) {
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return Curve{{t0, v0, slope, slope}, {t1, v1, slope, slope}};
}

void Curve::addKey(const Keyframe& k) {
    keys_.push_back(k);
    sort();
}

void Curve::sort() {
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float Curve::evaluate(float t) const {
    if (keys_.empty()) return 0.0f;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // Few keys per curve: a linear scan beats a binary search here.
    // The last key's time is at least t, so the walk stops on it at the latest.
    const Keyframe* next = keys_.data() + 1;
    while (next->time < t) ++next;
    const Keyframe& a = next[-1];
    const Keyframe& b = *next;
    float dt = b.time - a.time;
    if (dt <= 0.0f) return b.value;
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace engine
