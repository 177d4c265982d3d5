#pragma once
// The JSON report written by --report when a run ends, read by tests and
// scripts instead of the log.

#include "engine/core/reflect.h"
#include "engine/render/device_quality.h"
#include "engine/render/render_totals.h"

#include <nlohmann/json.hpp>

#include <string>

namespace engine {
class World;
}
class PlayerTracker;

struct RunReport {
    int logErrorsAtStart = 0;
    double realSeconds = 0;
    const PlayerTracker* player = nullptr;  ///< null: the report's player is null
    engine::RenderTotals render;            ///< no drawn frames: the report's render is null
    double loadSeconds = -1;      ///< s from the start of the scene's load to its first frame
    engine::DeviceTraits device;  ///< what the quality's default was chosen for
};

/// The process's resident memory now and at its peak (MB); null where the
/// system does not say.
engine::Json memoryReport();

/// The player's car as the report gives it: null without one.
engine::Json playerReport(const PlayerTracker* tracker);

/// MB held in GL (buffers, textures, targets) after the costliest drawn
/// frame, what a phone's GPU would hold; null when none was drawn.
engine::Json gpuMemoryReport(const engine::RenderTotals& totals);

/// What the drawn frames cost; null when none was drawn (headless).
engine::Json renderReport(const engine::RenderTotals& totals);

engine::Json makeReport(const engine::World& world, const RunReport& run);
bool writeReport(const std::string& file, const engine::Json& report, std::string& error);
