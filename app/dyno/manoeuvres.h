#pragma once
// The bench's manoeuvres. Each runs in a fresh rig; a value that a run
// could not measure stays NaN and prints as "n/a" (null in JSON).

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace dyno {

struct Results {
    float accel_0_100_s = NAN;
    float accel_0_400m_s = NAN;
    float top_speed_kmh = NAN;
    std::vector<float> shift_rpm;  ///< engine rpm at each upshift of the full-throttle run
    float brake_100_0_m = NAN;
    float skidpad_g = NAN;
    float slope_creep_m = NAN;
    bool nan = false;
};

/// False with a reason when the car cannot be set up.
bool runAccel(const std::string& car, Results& out, std::FILE* trace, std::string& error);
bool runTopSpeed(const std::string& car, Results& out, std::FILE* trace, std::string& error);
bool runBrake(const std::string& car, Results& out, std::FILE* trace, std::string& error);
bool runSkidpad(const std::string& car, Results& out, std::FILE* trace, std::string& error);
bool runSlope(const std::string& car, Results& out, std::FILE* trace, std::string& error);

}  // namespace dyno
