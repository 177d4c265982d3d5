#include "car_reach.h"

#include "dyno_rig.h"

#include "kit/vehicle/car_controller.h"

#include <algorithm>
#include <cmath>

namespace bench {

namespace {
constexpr double kMaxRunSeconds = 200;
// Flat out until the speed has grown by less than this in kSettleSeconds.
constexpr float kSettleGain = 0.1f;  // m/s
constexpr double kSettleSeconds = 10;
// Acceleration is read over this window, which smooths the gear changes' gaps
// into the mean a driver gets through them.
constexpr double kWindowSeconds = 1.0;
}  // namespace

bool CarReach::measure(const std::string& carTemplate, std::string& error) {
    dyno::Rig rig(carTemplate, 0, nullptr, "reach");
    if (!rig.ok()) {
        error = rig.error();
        return false;
    }
    rig.control().AccelerationValue = 1;
    std::vector<double> times;
    std::vector<float> speeds;
    float reference = 0;
    double referenceAt = 0;
    while (rig.time() < kMaxRunSeconds) {
        rig.step();
        times.push_back(rig.time());
        speeds.push_back(rig.speed());
        if (rig.speed() > reference + kSettleGain) {
            reference = rig.speed();
            referenceAt = rig.time();
        }
        if (rig.time() - referenceAt > kSettleSeconds) break;
    }
    topSpeed = *std::max_element(speeds.begin(), speeds.end());
    const size_t bins = static_cast<size_t>(std::ceil(topSpeed / kSpeedStep)) + 1;
    acceleration.assign(bins, 0.0f);
    // For each speed, the acceleration over the window that starts where the
    // run first reaches it.
    size_t from = 0;
    for (size_t b = 0; b < bins; ++b) {
        const float v = static_cast<float>(b) * kSpeedStep;
        while (from < speeds.size() && speeds[from] < v) ++from;
        if (from >= speeds.size()) break;
        size_t to = from;
        while (to + 1 < times.size() && times[to] - times[from] < kWindowSeconds) ++to;
        const double dt = times[to] - times[from];
        acceleration[b] =
            dt > 0 ? std::max(0.0f, static_cast<float>((speeds[to] - speeds[from]) / dt)) : 0.0f;
    }
    return true;
}

}  // namespace bench
