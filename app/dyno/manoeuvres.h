#pragma once
// The bench's manoeuvres. Each runs in a fresh rig; a value that a run
// could not measure stays NaN and prints as "n/a" (null in JSON).

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace dyno {

/// One step of the full-throttle run, for the plot.
struct RunSample {
    float time_s = 0, speed_kmh = 0, rpm = 0;
    int gear = 0;
};

struct Results {
    float accel_0_100_s = NAN;
    float accel_0_400m_s = NAN;
    float top_speed_kmh = NAN;
    std::vector<float> shift_rpm;  ///< engine rpm at each upshift of the full-throttle run
    float brake_100_0_m = NAN;
    float skidpad_g = NAN;
    float slope_creep_m = NAN;         ///< 10 s parked on 10° with the hand brake
    float slope_free_roll_m = NAN;     ///< 10 s from rest on 3° in neutral, no brake
    float slope_free_roll_10_m = NAN;  ///< the same on 10°
    float coast_100_ms2 = NAN;         ///< deceleration coasting through 100 km/h
    float coast_50_ms2 = NAN;          ///< and through 50 km/h
    std::vector<RunSample> run;        ///< the top-speed run, step by step
    bool nan = false;
};

/// False with a reason when the car cannot be set up.
bool runAccel(const std::string& car, Results& out, std::FILE* trace, std::string& error);
bool runTopSpeed(const std::string& car, Results& out, std::FILE* trace, std::string& error);
bool runBrake(const std::string& car, Results& out, std::FILE* trace, std::string& error);
bool runSkidpad(const std::string& car, Results& out, std::FILE* trace, std::string& error);
bool runSlope(const std::string& car, Results& out, std::FILE* trace, std::string& error);
bool runCoast(const std::string& car, Results& out, std::FILE* trace, std::string& error);

/// Metres a car rolls from rest in `seconds` on a `degrees` slope in
/// neutral with no brake; NaN when it cannot be set up.
float freeRoll(const std::string& car, float degrees, float seconds, std::FILE* trace,
               std::string& error);

}  // namespace dyno
