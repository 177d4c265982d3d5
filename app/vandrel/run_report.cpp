/*
 * Gathers the state of a run into one JSON document and writes it to a file. makeReport calls the
 * section builders, which read the world, the player tracker, the render totals, the stored
 * preferences and the process's own memory figures. A section with nothing to tell becomes null
 * while its key stays, so readers can tell "no data" from zero. The world must still be alive at
 * that point, which is why main builds the report before it resets the world.
 */
#include "run_report.h"

#include "player_tracker.h"

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/prefs_store.h"
#include "engine/core/world.h"
#include "engine/ui/ui_text.h"
#include "kit/player/display_settings.h"
#include "kit/presentation/car_state_ui.h"
#include "kit/vehicle/car_controller.h"
#include "kit/vehicle/damageable_object.h"
#include "kit/vehicle/vehicle_damage_controller.h"
#include "kit/vehicle/wheel.h"

#include <cstring>
#include <fstream>
#include <string>

// What the crashes did to the car: part health, panels lost, the deepest dent.
engine::Json damageReport(const Torvek::CarController& car) {
    const Torvek::DamageableObject* engine = car.EngineDamageableObject.get();
    engine::Json wheels = engine::Json::array();
    // A missing wheel is written as null, not skipped, so each entry keeps its wheel's position in
    // the list.
    for (const auto& w : car.Wheels) wheels.push_back(w ? engine::Json(w->Health) : nullptr);
    const auto* damage = car.gameObject().getComponent<Torvek::VehicleDamageController>();
    return engine::Json{
        {"engine_health", engine ? engine::Json(engine->Health) : nullptr},
        {"wheels_health", wheels},
        {"detached_panels", damage ? damage->DetachedPanelCount() : 0},
        {"max_displacement_m", damage ? damage->MaxDisplacement() : 0.0f},
    };
}

// What the player's dashboard shows, read from its widgets; null without one.
engine::Json dashboardReport(const Torvek::CarController& car) {
    engine::World* w = car.world();
    if (!w) return nullptr;
    for (Torvek::CarStateUI* ui : w->findObjectsOfType<Torvek::CarStateUI>()) {
        // Dashboards bound to other vehicles are passed over; the first one showing this car is
        // used.
        if (ui->Vehicle() != &car) continue;
        // Indexed by the numeric value of the widget's state, with no range check. The names must
        // follow the order of that enumeration, and a new state needs a name here.
        static constexpr const char* kRpmStates[] = {"Low", "Medium", "High"};
        auto shown = [](const engine::Ref<engine::UIText>& t) {
            return t ? t->text : std::string();
        };
        return engine::Json{{"speed_text", shown(ui->CurrentSpeedText)},
                            {"unit_text", shown(ui->MeasurementUnits)},
                            {"gear_text", shown(ui->CurrentGearText)},
                            {"rpm_state", kRpmStates[static_cast<int>(ui->CurrentRpmState())]}};
    }
    return nullptr;
}

engine::Json playerReport(const PlayerTracker* tracker) {
    // Without a car the whole section is null, even if the tracker has already added up some
    // distance.
    const Torvek::CarController* car = tracker ? tracker->Car() : nullptr;
    if (!car) return nullptr;
    const engine::Vec3 p = car->transform().position();
    engine::Json out{
        {"car", car->gameObject().name()},         {"position", {p.x, p.y, p.z}},
        {"distance_m", tracker->DistanceDriven()}, {"speed_ms", car->CurrentSpeed()},
        {"finished", tracker->Finished()},         {"damage", damageReport(*car)},
        {"dashboard", dashboardReport(*car)},
    };
    // How hard another car has hit it, and when it reached the finish (null before).
    out["hardest_car_hit_ms"] = tracker->HardestCarHit();
    out["finish_time_s"] =
        tracker->FinishTime() >= 0 ? engine::Json(tracker->FinishTime()) : nullptr;
    return out;
}

// Reads Linux's per-process status file. Where it cannot be opened the loop never runs, rss stays
// at -1 and the result is null.
engine::Json memoryReport() {
    std::ifstream status("/proc/self/status");
    double rss = -1, peak = -1;
    for (std::string line; std::getline(status, line);) {
        // "VmRSS:     12345 kB"
        auto kb = [&line](const char* key, double& out) {
            // Matches the key only at the start of the line. stod skips the padding and stops at
            // the unit, so the sample line above gives 12345 / 1024, about 12.06 MB.
            if (line.rfind(key, 0) == 0) out = std::stod(line.substr(std::strlen(key))) / 1024.0;
        };
        kb("VmRSS:", rss);
        kb("VmHWM:", peak);
    }
    if (rss < 0) return nullptr;
    return engine::Json{{"rss_mb", rss}, {"peak_rss_mb", peak >= 0 ? engine::Json(peak) : nullptr}};
}

engine::Json renderReport(const engine::RenderTotals& totals) {
    // A run that drew nothing reports null, not a row of zeros that would look like measurements.
    if (totals.drawnFrames == 0) return nullptr;
    return engine::Json{
        {"draw_calls_mean", totals.drawCallsMean()},
        {"draw_calls_max", totals.drawCallsMax},
        {"triangles_max", totals.trianglesMax},
        {"frame_cpu_ms_mean", totals.frameCpuMsMean()},
        {"shadow_draw_calls_max", totals.shadowDrawCallsMax},
        {"ui_draw_calls_max", totals.uiDrawCallsMax},
    };
}

engine::Json gpuMemoryReport(const engine::RenderTotals& totals) {
    if (totals.drawnFrames == 0) return nullptr;
    // Bytes to units of 1024 * 1024: a peak of 268435456 bytes is reported as 256.
    return static_cast<double>(totals.gpuBytesMax) / (1024.0 * 1024.0);
}

// The quality level the run ended at.
engine::Json qualityReport(engine::World& world) {
    const Torvek::DisplaySettings& d = Torvek::DisplaySettings::of(world);
    return std::string(d.qualityLevelName(d.qualityLevel()));
}

engine::Json deviceReport(const engine::DeviceTraits& device) {
    return engine::Json{{"gles", device.gles},
                        {"tile_multisample", device.tileMultisample},
                        {"ram_mb", device.systemRamMb}};
}

engine::Json makeReport(const engine::World& world, const RunReport& run) {
    // qualityReport takes a non-const World. The cast is allowed because the world main passes in
    // was not created const.
    engine::World& w = const_cast<engine::World&>(world);
    // Starts as an empty object so that a store without entries is written as {} and not as null.
    engine::Json prefs = engine::Json::object();
    for (const auto& [key, value] : engine::Prefs::store().entries()) prefs[key] = value;
    engine::Json memory = memoryReport();
    // A null memory section stays null, so where the resident size is unknown the GPU figure is
    // left out as well.
    if (memory.is_object()) memory["gpu_mb"] = gpuMemoryReport(run.render);
    return engine::Json{
        {"scene", {{"index", w.scenes().activeIndex()}, {"name", w.scenes().activeName()}}},
        {"frames", world.time().frameCount},
        {"game_time", world.time().time},
        {"real_time", run.realSeconds},
        {"log_errors", engine::Log::errorCount() - run.logErrorsAtStart},
        {"player", playerReport(run.player)},
        {"render", renderReport(run.render)},
        {"quality", qualityReport(w)},
        {"device", deviceReport(run.device)},
        {"load_s", run.loadSeconds >= 0 ? engine::Json(run.loadSeconds) : nullptr},
        {"memory", memory},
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
    // Closing flushes what is still buffered, so the test after it catches a write that failed
    // late, such as on a full disk. The test after opening cannot see that.
    out.close();
    if (!out) {
        error = "cannot write the report to " + file;
        return false;
    }
    return true;
}
