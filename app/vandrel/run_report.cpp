#include "run_report.h"

#include "player_tracker.h"

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/prefs_store.h"
#include "engine/core/world.h"
#include "kit/vehicle/car_controller.h"
#include "kit/vehicle/damageable_object.h"
#include "kit/vehicle/vehicle_damage_controller.h"
#include "kit/vehicle/wheel.h"

#include <fstream>

// What the crashes did to the car: part health, panels lost, the deepest dent.
engine::Json damageReport(const Torvek::CarController& car) {
    const Torvek::DamageableObject* engine = car.EngineDamageableObject.get();
    engine::Json wheels = engine::Json::array();
    for (const auto& w : car.Wheels) wheels.push_back(w ? engine::Json(w->Health) : nullptr);
    const auto* damage = car.gameObject().getComponent<Torvek::VehicleDamageController>();
    return engine::Json{
        {"engine_health", engine ? engine::Json(engine->Health) : nullptr},
        {"wheels_health", wheels},
        {"detached_panels", damage ? damage->DetachedPanelCount() : 0},
        {"max_displacement_m", damage ? damage->MaxDisplacement() : 0.0f},
    };
}

engine::Json playerReport(const PlayerTracker* tracker) {
    const Torvek::CarController* car = tracker ? tracker->Car() : nullptr;
    if (!car) return nullptr;
    const engine::Vec3 p = car->transform().position();
    return engine::Json{
        {"car", car->gameObject().name()},         {"position", {p.x, p.y, p.z}},
        {"distance_m", tracker->DistanceDriven()}, {"speed_ms", car->CurrentSpeed()},
        {"finished", tracker->Finished()},         {"damage", damageReport(*car)},
    };
}

engine::Json makeReport(const engine::World& world, const RunReport& run) {
    engine::World& w = const_cast<engine::World&>(world);
    engine::Json prefs = engine::Json::object();
    for (const auto& [key, value] : engine::Prefs::store().entries()) prefs[key] = value;
    return engine::Json{
        {"scene", {{"index", w.scenes().activeIndex()}, {"name", w.scenes().activeName()}}},
        {"frames", world.time().frameCount},
        {"game_time", world.time().time},
        {"real_time", run.realSeconds},
        {"log_errors", engine::Log::errorCount() - run.logErrorsAtStart},
        {"player", playerReport(run.player)},
        {"prefs", prefs},
    };
}

bool writeReport(const std::string& file, const engine::Json& report, std::string& error) {
    std::ofstream out(file, std::ios::trunc);
    if (!out) {
        error = "cannot write the report to " + file;
        return false;
    }
    out << report.dump(2) << "\n";
    out.close();
    if (!out) {
        error = "cannot write the report to " + file;
        return false;
    }
    return true;
}
