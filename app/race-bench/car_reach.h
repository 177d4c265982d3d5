#pragma once
// What a car of one template can do on its own: its full-throttle
// acceleration at each speed and its top speed, measured flat out on the
// dyno's pad. The race bench holds each car's pace against the fastest run
// the route's limits leave to such a car (braking zones from the limits,
// acceleration and top speed from the car), as well as against the bare
// limits, which no car meets out of a slow corner.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace bench {

struct CarReach {
    static constexpr float kSpeedStep = 0.5f;  ///< m/s between table entries
    std::vector<float> acceleration;           ///< m/s² flat out, at i × kSpeedStep
    float topSpeed = 0;                        ///< m/s

    /// Runs the template flat out from rest; false with a reason when it
    /// does not load.
    bool measure(const std::string& carTemplate, std::string& error);
    /// Full-throttle acceleration at `speed`, m/s²; 0 at or above top speed.
    float accelerationAt(float speed) const {
        if (speed >= topSpeed || acceleration.empty()) return 0;
        const size_t b = static_cast<size_t>(std::max(speed, 0.0f) / kSpeedStep);
        return acceleration[std::min(b, acceleration.size() - 1)];
    }
};

}  // namespace bench
