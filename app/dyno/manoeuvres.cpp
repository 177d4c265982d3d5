#include "manoeuvres.h"

#include "dyno_rig.h"

#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "kit/vehicle/car_controller.h"

#include <algorithm>

namespace dyno {

using namespace engine;

namespace {

constexpr float kKmh = 3.6f;
constexpr float kG = 9.81f;

}  // namespace

bool runAccel(const std::string& name, Results& out, std::FILE* trace, std::string& error) {
    Rig rig(name, 0, trace, "accel");
    if (!rig.ok()) {
        error = rig.error();
        return false;
    }
    Torvek::CarController& car = rig.car();
    auto sub = car.OnChangeGearAction.subscribe([&](int gear) {
        if (gear >= 2) out.shift_rpm.push_back(car.EngineRPM());
    });
    const Vec3 start = rig.position();
    rig.control().AccelerationValue = 1;
    while (rig.time() < 60) {
        rig.step();
        if (std::isnan(out.accel_0_100_s) && rig.speed() * kKmh >= 100)
            out.accel_0_100_s = float(rig.time());
        if (std::isnan(out.accel_0_400m_s) && vec::distance(rig.position(), start) >= 400)
            out.accel_0_400m_s = float(rig.time());
        if (!std::isnan(out.accel_0_100_s) && !std::isnan(out.accel_0_400m_s)) break;
    }
    car.OnChangeGearAction.unsubscribe(sub);
    out.nan = out.nan || rig.sawNaN();
    return true;
}

bool runTopSpeed(const std::string& name, Results& out, std::FILE* trace, std::string& error) {
    Rig rig(name, 0, trace, "topspeed");
    if (!rig.ok()) {
        error = rig.error();
        return false;
    }
    Torvek::CarController& car = rig.car();
    out.shift_rpm.clear();
    auto sub = car.OnChangeGearAction.subscribe([&](int gear) {
        if (gear >= 2) out.shift_rpm.push_back(car.EngineRPM());
    });
    rig.control().AccelerationValue = 1;
    float best = 0;
    float reference = 0;
    double referenceAt = 0;
    // Flat out until the speed has not grown by 0.5 km/h in 10 s.
    while (rig.time() < 300) {
        rig.step();
        const float kmh = rig.speed() * kKmh;
        out.run.push_back({float(rig.time()), kmh, car.EngineRPM(), car.CurrentGear()});
        best = std::max(best, kmh);
        if (kmh > reference + 0.5f) {
            reference = kmh;
            referenceAt = rig.time();
        }
        if (rig.time() - referenceAt > 10) break;
    }
    car.OnChangeGearAction.unsubscribe(sub);
    out.top_speed_kmh = best;
    out.nan = out.nan || rig.sawNaN();
    return true;
}

bool runBrake(const std::string& name, Results& out, std::FILE* trace, std::string& error) {
    Rig rig(name, 0, trace, "brake");
    if (!rig.ok()) {
        error = rig.error();
        return false;
    }
    rig.control().AccelerationValue = 1;
    while (rig.time() < 60 && rig.speed() * kKmh < 102) rig.step();
    rig.control().AccelerationValue = 0;
    while (rig.time() < 70 && rig.speed() * kKmh > 100) rig.step();
    if (rig.speed() * kKmh > 100) {
        out.nan = out.nan || rig.sawNaN();
        return true;  // never reached 100 km/h: nothing to measure
    }
    rig.control().BrakeReverseValue = 1;
    const Vec3 from = rig.position();
    const double until = rig.time() + 30;
    // The automatic box would engage reverse at a standstill; stop measuring first.
    while (rig.time() < until && rig.speed() > 0.3f) rig.step();
    out.brake_100_0_m = vec::distance(rig.position(), from);
    out.nan = out.nan || rig.sawNaN();
    return true;
}

bool runSkidpad(const std::string& name, Results& out, std::FILE* trace, std::string& error) {
    Rig rig(name, 0, trace, "skidpad");
    if (!rig.ok()) {
        error = rig.error();
        return false;
    }
    constexpr float R = 50;  // m
    Torvek::CarController& car = rig.car();
    // The circle's centre lies R to the car's right; the car circles clockwise.
    const Vec3 centre = rig.position() + car.transform().right() * R;
    float targetSpeed = 5;
    float bestG = 0;
    double heldSince = -1;
    float steerIntegral = 0;
    while (rig.time() < 600) {
        const Vec3 p = rig.position();
        Vec3 toCentre = centre - p;
        toCentre.y = 0;
        const float radius = vec::magnitude(toCentre);
        const float error_m = radius - R;
        // Aim at a point on the circle a little ahead (pure pursuit), then trim.
        const Vec3 radial = toCentre / std::max(radius, 0.01f);
        const Vec3 tangent = glm::cross(vec::up, radial) * -1.0f;
        const Vec3 aim = centre - radial * R + tangent * 12.0f;
        const Vec3 local = car.transform().inverseTransformPoint(aim);
        steerIntegral = std::clamp(steerIntegral + error_m * 0.002f, -0.5f, 0.5f);
        const float steer =
            std::atan2(local.x, std::max(local.z, 0.1f)) / (car.Steer.MaxSteerAngle * kDeg2Rad);
        rig.control().HorizontalValue = std::clamp(steer + steerIntegral, -1.0f, 1.0f);
        const float v = rig.speed();
        rig.control().AccelerationValue = std::clamp((targetSpeed - v) * 2.0f, 0.0f, 1.0f);
        rig.step();
        // Raise the speed slowly; the best g is the fastest lap held on the line.
        targetSpeed += 0.02f * 0.05f;
        if (std::abs(error_m) < 1.5f && std::abs(v - targetSpeed) < 1.0f) {
            if (heldSince < 0) heldSince = rig.time();
            if (rig.time() - heldSince > 2) bestG = std::max(bestG, v * v / (radius * kG));
        } else {
            heldSince = -1;
        }
        if (std::abs(error_m) > 10) break;  // it has run wide: past the limit
    }
    out.skidpad_g = bestG;
    out.nan = out.nan || rig.sawNaN();
    return true;
}

bool runSlope(const std::string& name, Results& out, std::FILE* trace, std::string& error) {
    Rig rig(name, 10, trace, "slope", true);
    if (!rig.ok()) {
        error = rig.error();
        return false;
    }
    // Parked facing uphill: the hand brake holds (the service pedal would
    // engage reverse with the automatic box).
    rig.control().HandBrakeValue = true;
    for (int i = 0; i < 50; ++i) rig.step();
    const Vec3 from = rig.position();
    for (int i = 0; i < 500; ++i) rig.step();
    out.slope_creep_m = vec::distance(rig.position(), from);
    out.nan = out.nan || rig.sawNaN();
    out.slope_free_roll_m = freeRoll(name, 3, 10, trace, error);
    out.slope_free_roll_10_m = freeRoll(name, 10, 10, trace, error);
    return error.empty();
}

float freeRoll(const std::string& name, float degrees, float seconds, std::FILE* trace,
               std::string& error) {
    // Settled with the hand brake, then let go: nothing but the slope moves it.
    Rig rig(name, degrees, trace, "free_roll", true);
    if (!rig.ok()) {
        error = rig.error();
        return NAN;
    }
    rig.control().HandBrakeValue = false;
    const Vec3 from = rig.position();
    const int steps = int(std::lround(seconds / 0.02f));
    for (int i = 0; i < steps; ++i) rig.step();
    return rig.sawNaN() ? NAN : vec::distance(rig.position(), from);
}

bool runCoast(const std::string& name, Results& out, std::FILE* trace, std::string& error) {
    Rig rig(name, 0, trace, "coast");
    if (!rig.ok()) {
        error = rig.error();
        return false;
    }
    rig.control().AccelerationValue = 1;
    while (rig.time() < 60 && rig.speed() * kKmh < 110) rig.step();
    if (rig.speed() * kKmh < 110) return true;  // too slow to measure
    // Off the throttle there is no drive and no engine braking: the car
    // coasts as in neutral. The mean deceleration over ±5 km/h of each mark.
    rig.control().AccelerationValue = 0;
    auto through = [&](float kmh) {
        while (rig.time() < 300 && rig.speed() * kKmh > kmh + 5) rig.step();
        const double t0 = rig.time();
        const float v0 = rig.speed();
        while (rig.time() < 300 && rig.speed() * kKmh > kmh - 5) rig.step();
        const double dt = rig.time() - t0;
        return dt > 0 ? float((v0 - rig.speed()) / dt) : NAN;
    };
    out.coast_100_ms2 = through(100);
    out.coast_50_ms2 = through(50);
    out.nan = out.nan || rig.sawNaN();
    return true;
}

}  // namespace dyno
