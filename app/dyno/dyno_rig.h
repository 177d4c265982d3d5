#pragma once
// A headless test pad for one car: a world with physics, flat asphalt (or a
// tilted plane), the car spawned from its template and driven by a
// scripted control. Every step is checked for NaN and can be traced.

#include "engine/core/math.h"
#include "kit/vehicle/scripted_car_control.h"

#include <cstdio>
#include <memory>
#include <string>

namespace engine {
class World;
class GameObject;
}  // namespace engine

namespace Torvek {
class CarController;
}

namespace dyno {

class Rig {
public:
    /// `slopeDegrees` tilts the pad about x so the car faces uphill.
    Rig(const std::string& carTemplate, float slopeDegrees, std::FILE* trace, const char* testName);
    ~Rig();

    bool ok() const { return car_ != nullptr; }
    const std::string& error() const { return error_; }

    void step();  ///< one physics step of 0.02 s
    double time() const { return time_; }
    Torvek::CarController& car() { return *car_; }
    Torvek::ScriptedCarControl& control() { return control_; }
    engine::Vec3 position() const;
    float speed() const;  ///< m/s
    bool sawNaN() const { return nan_; }

private:
    std::unique_ptr<engine::World> world_;
    Torvek::CarController* car_ = nullptr;
    Torvek::ScriptedCarControl control_;
    std::string error_;
    double time_ = 0;
    bool nan_ = false;
    std::FILE* trace_ = nullptr;
    const char* testName_ = "";
};

}  // namespace dyno
