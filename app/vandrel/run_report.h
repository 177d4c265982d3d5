#pragma once
// The JSON report written by --report when a run ends, read by tests and
// scripts instead of the log.

#include "engine/core/reflect.h"

#include <string>

namespace engine {
class World;
}

struct RunReport {
    int logErrorsAtStart = 0;
    double realSeconds = 0;
};

engine::Json makeReport(const engine::World& world, const RunReport& run);
bool writeReport(const std::string& file, const engine::Json& report, std::string& error);
