#pragma once
// A keyframed response curve: float in, float out, Hermite between keys with
// each key's in and out tangents, held flat before the first and after the
// last key.

#include <initializer_list>
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   ///< slope arriving at the key
    float outTangent = 0;  ///< slope leaving the key
};

class Curve {
public:
    Curve() = default;
    Curve(std::initializer_list<Keyframe> keys);

    /// Keys with zero tangents, or straight lines between the points.
    static Curve constant(float value);
    static Curve linear(float t0, float v0, float t1, float v1);

    float evaluate(float t) const;
    float operator()(float t) const { return evaluate(t); }

    void addKey(const Keyframe& k);  ///< kept sorted by time
    const std::vector<Keyframe>& keys() const { return keys_; }
    std::vector<Keyframe>& keys() { return keys_; }
    bool empty() const { return keys_.empty(); }
    /// Sorts the keys by time; call after editing them directly.
    void sort();

private:
    std::vector<Keyframe> keys_;
};

}  // namespace engine
